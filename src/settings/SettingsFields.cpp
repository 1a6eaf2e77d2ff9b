/*
 * Builds the table that ties each section and key of the settings file to a member of
 * SettingsBlock, and finds fields in it by name. The flag, number and text helpers make one
 * accessor instantiation per member pointer, so each field holds plain function pointers; text
 * fields take their capacity from the member's FixedText type. settingsFields() builds the vector
 * on first use and hands out a span over it. findSettingsField searches that span, and valueText
 * renders a field's current value as the file writes it.
 */
#include "settings/SettingsFields.h"

#include "toolkit/Ascii.h"

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace cfg {

namespace {

// These views refer to string literals, so they stay valid as long as the static table that keeps
// them.
constexpr std::string_view kSettings = "Settings";
constexpr std::string_view kWebServer = "Web-Server";
constexpr std::string_view kColors = "Colors";
constexpr std::string_view kIrc = "IRC";
constexpr std::string_view kReporter = "Reporter";
constexpr std::string_view kFilters = "Filters";
constexpr std::string_view kArchive = "Archive";

// Each instantiation is a separate function bound to one member pointer, so a capture-free
// function pointer can reach that member.
template <auto Member> bool& flagRef(SettingsBlock& s) {
    return s.*Member;
}
template <auto Member> std::int32_t& numberRef(SettingsBlock& s) {
    return s.*Member;
}
template <auto Member> std::string_view textOf(const SettingsBlock& s) {
    return (s.*Member).view();
}
template <auto Member> void setTextOf(SettingsBlock& s, std::string_view value) {
    s.*Member = value;
}
template <std::size_t I> std::int32_t& playerColourRef(SettingsBlock& s) {
    return s.Player[I];
}

// Aggregate initialisation fills the members in declaration order: capacity 0, written back, then
// the flag accessor; the other accessors and the bounds keep their defaults.
template <auto Member> SettingsField flag(std::string_view section, std::string key) {
    return {section, std::move(key), FieldKind::Flag, 0, true, &flagRef<Member>};
}

template <auto Member>
SettingsField number(std::string_view section, std::string key,
                     std::int32_t least = std::numeric_limits<std::int32_t>::min(),
                     std::int32_t most = std::numeric_limits<std::int32_t>::max()) {
    // In order: capacity 0, written back, no flag accessor, the number accessor, no text
    // accessors, then the bounds. The default bounds span the whole int32 range, so any value that
    // parses is taken.
    return {section, std::move(key),     FieldKind::Number, 0,       true,
            nullptr, &numberRef<Member>, nullptr,           nullptr, least,
            most};
}

// The capacity comes from the member's own FixedText type, so resizing a field in SettingsBlock
// changes it here without an edit.
template <auto Member> SettingsField text(std::string_view section, std::string key) {
    using Text = std::remove_reference_t<decltype(std::declval<SettingsBlock&>().*Member)>;
    return {section, std::move(key), FieldKind::Text, Text::kCapacity,   true,
            nullptr, nullptr,        &textOf<Member>, &setTextOf<Member>};
}

// The fold pushes one field per index, named "Player" plus the index, marked as not written back.
template <std::size_t... I>
void addPlayerColours(std::vector<SettingsField>& out, std::index_sequence<I...>) {
    // Read but never written: the first sixteen are a fixed palette, the
    // rest are edited in the file by hand.
    (out.push_back({kColors, "Player" + std::to_string(I), FieldKind::Number, 0, false, nullptr,
                    &playerColourRef<I>}),
     ...);
}

std::vector<SettingsField> buildFields() {
    using B = SettingsBlock;
    // A single bound sets only the least value: QueryInterval with 0 refuses -1 but takes any
    // larger value. The order of this list is the order in which the file is written.
    std::vector<SettingsField> f{
        flag<&B::FirstRun>(kSettings, "FirstRun"),
        number<&B::QueryInterval>(kSettings, "QueryInterval", 0),
        // 0 ms would never time out.
        number<&B::QueryTimeout>(kSettings, "QueryTimeout", 1),
        number<&B::MaxTimeout>(kSettings, "MaxTimeout", 0),
        flag<&B::qryFavsOnStartup>(kSettings, "qryFavsOnStartup"),
        flag<&B::qryMasterOnStartup>(kSettings, "qryMasterOnStartup"),
        flag<&B::LoadListOnStartup>(kSettings, "LoadListOnStartup"),
        number<&B::PingInterval>(kSettings, "PingInterval"),
        flag<&B::usePlayerColor>(kSettings, "usePlayerColor"),
        flag<&B::DoHTTP>(kSettings, "DoHTTP"),
        flag<&B::UTINIBackup>(kSettings, "UTINIBackup"),
        flag<&B::AutoPingFavs>(kSettings, "AutoPingFavs"),
        number<&B::AutoInterval>(kSettings, "AutoInterval"),
        text<&B::MasterserverURI>(kSettings, "MasterserverURI"),
        text<&B::Masterservers>(kSettings, "Masterservers"),
        text<&B::UTDir>(kSettings, "UTDir"),
        flag<&B::Spree>(kSettings, "Spree"),
        flag<&B::Health>(kSettings, "Health"),
        flag<&B::Weapon>(kSettings, "Weapon"),
        flag<&B::Inventory>(kSettings, "Inventory"),
        // Three consecutive ports must fit (localUdpPorts).
        number<&B::Ports>(kSettings, "Ports", 1, 65533),
        flag<&B::HostAutoUpdate>(kSettings, "HostAutoUpdate"),

        flag<&B::AutoSaveStats>(kWebServer, "AutoSaveStats"),
        number<&B::SaveStatsInterval>(kWebServer, "SaveStatsInterval"),
        text<&B::SaveTo>(kWebServer, "SaveTo"),
        number<&B::StatsWidth>(kWebServer, "StatsWidth"),
        number<&B::StatsHeight>(kWebServer, "StatsHeight"),

        number<&B::Background>(kColors, "Background"),
        number<&B::TeamA>(kColors, "TeamA"),
        number<&B::TeamB>(kColors, "TeamB"),
        number<&B::Grid>(kColors, "Grid"),
        number<&B::Font>(kColors, "Font"),

        text<&B::server>(kIrc, "server"),
        text<&B::channel>(kIrc, "channel"),
        text<&B::nickname>(kIrc, "nickname"),
        // Written in lower case as the file has always had it; keys match
        // without regard to case, so a "Port" entry is replaced, not doubled.
        number<&B::Port>(kIrc, "port", 1, 65535),
        flag<&B::UseTLS>(kIrc, "UseTLS"),
        text<&B::AcceptedCertificate>(kIrc, "AcceptedCertificate"),
        text<&B::SaslAccount>(kIrc, "SaslAccount"),
        text<&B::SaslPassword>(kIrc, "SaslPassword"),
        flag<&B::SaslWithoutTls>(kIrc, "SaslWithoutTls"),

        text<&B::Watch>(kReporter, "Watch"),
        flag<&B::AutoWar>(kReporter, "AutoWar"),
        // Each team at most half of the 64 players a server reports.
        number<&B::AutoWarMinPlayers>(kReporter, "AutoWarMinPlayers", 1, 32),
        text<&B::AutoWarTeamA>(kReporter, "AutoWarTeamA"),
        text<&B::AutoWarTeamB>(kReporter, "AutoWarTeamB"),
        text<&B::Operators>(kReporter, "Operators"),
        // The IRC window's report interval slider goes from 10 to 500 s.
        number<&B::ReportInterval>(kReporter, "ReportInterval", 10, 500),
        flag<&B::AllowKidnap>(kReporter, "AllowKidnap"),
        text<&B::DiscordWebhook>(kReporter, "DiscordWebhook"),
        // Minutes, at most a day, as the preferences take it.
        number<&B::DiscordInterval>(kReporter, "DiscordInterval", 0, 1440),
        text<&B::Database>(kArchive, "Database"),
        text<&B::DatabasePassword>(kArchive, "DatabasePassword"),
        text<&B::ServerFilterText>(kFilters, "ServerFilterText"),
        text<&B::ServerFilterGameType>(kFilters, "ServerFilterGameType"),
        flag<&B::ServerFilterHideEmpty>(kFilters, "ServerFilterHideEmpty"),
        flag<&B::ServerFilterHideFull>(kFilters, "ServerFilterHideFull"),
        number<&B::ServerFilterMaxPing>(kFilters, "ServerFilterMaxPing"),
        flag<&B::ServerFilter469>(kFilters, "ServerFilter469"),
        text<&B::FavFilterText>(kFilters, "FavFilterText"),
        text<&B::FavFilterGameType>(kFilters, "FavFilterGameType"),
        flag<&B::FavFilterHideEmpty>(kFilters, "FavFilterHideEmpty"),
        flag<&B::FavFilterHideFull>(kFilters, "FavFilterHideFull"),
        number<&B::FavFilterMaxPing>(kFilters, "FavFilterMaxPing"),
        flag<&B::FavFilter469>(kFilters, "FavFilter469"),
    };
    // The sequence comes from the array's size, so the keys Player0 to Player31 follow the 32
    // entries and are appended last, after every written key.
    addPlayerColours(f, std::make_index_sequence<std::tuple_size_v<decltype(B::Player)>>{});
    return f;
}

} // namespace

// The accessors take a non-const block, so const_cast lets reads share them; here the value is
// only read.
bool SettingsField::flagOf(const SettingsBlock& s) const {
    return flag(const_cast<SettingsBlock&>(s));
}

std::int32_t SettingsField::numberOf(const SettingsBlock& s) const {
    return number(const_cast<SettingsBlock&>(s));
}

// Each kind returns inside the switch; the empty result after it is reached only for a kind value
// outside the enum.
std::string SettingsField::valueText(const SettingsBlock& s) const {
    switch (kind) {
    case FieldKind::Flag:
        return flagOf(s) ? "1" : "0";
    case FieldKind::Number:
        return std::to_string(numberOf(s));
    case FieldKind::Text:
        return std::string(text(s));
    }
    return {};
}

// A function-local static is initialised once, on first call, and C++ makes that initialisation
// thread-safe; the span points into it for the rest of the program.
std::span<const SettingsField> settingsFields() {
    static const std::vector<SettingsField> fields = buildFields();
    return fields;
}

// A linear scan that returns the first match as a pointer into the static table. Section and key
// both compare without regard to ASCII case, so "Port" finds the field written as "port".
const SettingsField* findSettingsField(std::string_view section, std::string_view key) {
    for (const SettingsField& field : settingsFields()) {
        if (tk::equalsIgnoreAsciiCase(field.section, section) &&
            tk::equalsIgnoreAsciiCase(field.key, key)) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace cfg
