// The Discord report of a war night read from a war file: whatever the night
// holds, the payload is JSON within Discord's limits, in valid UTF-8, and no
// text of a server or a player mentions anybody.

#include "FuzzCheck.h"
#include "discord/DiscordText.h"
#include "discord/WarEmbed.h"
#include "toolkit/Utf8.h"
#include "war/WarJson.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using Json = nlohmann::json;

// Checks one text of the payload and returns its length as discordLength counts it, not its byte
// size, so that the caller can add up an embed's total. The check fails if the value is not a
// string, is not valid UTF-8 or is longer than limit, in which case the finding names property.
std::size_t checkedText(const Json& value, std::size_t limit, const char* property) {
    fuzzcheck::check(value.is_string(), "a text is a JSON string");
    const std::string text = value.get<std::string>();
    fuzzcheck::check(tk::isValidUtf8(text), "every text is valid UTF-8");
    const std::size_t length = discord::discordLength(text);
    fuzzcheck::check(length <= limit, property);
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        fuzzcheck::check(text.compare(at + 1, 3, "\u200B") == 0, "an '@' mentions nobody");
    }
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const war::WarFromJson read = war::warNightFromJson(fuzzcheck::bytes(data, size));
    // Input that does not read as a war night is no finding: the run just goes on to the next
    // input.
    if (!read.night) {
        return 0;
    }
    for (const auto reason : {discord::ReportReason::Interval, discord::ReportReason::MapEnd,
                              discord::ReportReason::WarEnd}) {
        discord::EmbedOptions options;
        // The options come from the input size, so a finding replays with the same options. For
        // example, size 10 gives 2 missed reports with the graph, and size 7 gives 3 without it.
        // All three reasons share these options.
        options.missedReports = static_cast<int>(size % 4);
        options.withGraph = size % 2 == 0;
        const std::string payload = discord::warReportPayload(*read.night, reason, options);
        // With exceptions off, text that is not JSON parses to a discarded value instead of
        // throwing, so the check below reports it as a finding.
        const Json json = Json::parse(payload, nullptr, false);
        fuzzcheck::check(!json.is_discarded() && json.is_object(), "the payload is JSON");
        if (json.contains("content")) {
            checkedText(json["content"], discord::kMaxContent, "the content is within its limit");
        }
        // A payload without "embeds" gets an empty array, so it passes with only its content
        // checked.
        const Json& embeds = json.value("embeds", Json::array());
        for (const Json& embed : embeds) {
            // The title, description, every field's name and value, and the footer text are added
            // up against the embed's overall limit.
            std::size_t total = 0;
            if (embed.contains("title")) {
                total += checkedText(embed["title"], discord::kMaxTitle, "the title fits");
            }
            if (embed.contains("description")) {
                total += checkedText(embed["description"], discord::kMaxDescription,
                                     "the description fits");
            }
            const Json& fields = embed.value("fields", Json::array());
            fuzzcheck::check(fields.size() <= discord::kMaxFields, "at most 25 fields");
            for (const Json& field : fields) {
                total += checkedText(field["name"], discord::kMaxFieldName, "a field's name fits");
                total +=
                    checkedText(field["value"], discord::kMaxFieldValue, "a field's value fits");
            }
            if (embed.contains("footer")) {
                total +=
                    checkedText(embed["footer"]["text"], discord::kMaxFooter, "the footer fits");
            }
            fuzzcheck::check(total <= discord::kMaxEmbedTotal, "the embed is within its total");
        }
    }
    return 0;
}
