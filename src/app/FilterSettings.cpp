/*
 * Copies a filter bar's criteria between the settings block and serverlist::FilterCriteria.
 * fieldsOf binds references to either the server table's or the favourites table's six filter
 * fields, so filterFromSettings and storeFilter share one field list and differ only in the
 * direction of the copy.
 */
#include "app/FilterSettings.h"

#include <algorithm>
#include <cstdint>

namespace app {

namespace {

// The fields of one table's filter in the settings block.
struct FilterFields {
    // These are references into the block, so a FilterFields must not outlive the SettingsBlock it
    // was built from.
    decltype(cfg::SettingsBlock::ServerFilterText)& text;
    decltype(cfg::SettingsBlock::ServerFilterGameType)& gameType;
    bool& hideEmpty;
    bool& hideFull;
    std::int32_t& maxPing;
    bool& only469;
};

// Any table other than Servers gets the favourites fields.
FilterFields fieldsOf(cfg::SettingsBlock& s, FilterTable table) {
    if (table == FilterTable::Servers) {
        return {s.ServerFilterText,     s.ServerFilterGameType, s.ServerFilterHideEmpty,
                s.ServerFilterHideFull, s.ServerFilterMaxPing,  s.ServerFilter469};
    }
    return {s.FavFilterText,     s.FavFilterGameType, s.FavFilterHideEmpty,
            s.FavFilterHideFull, s.FavFilterMaxPing,  s.FavFilter469};
}

} // namespace

serverlist::FilterCriteria filterFromSettings(const cfg::SettingsBlock& settings,
                                              FilterTable table) {
    // Read only.
    const FilterFields f = fieldsOf(const_cast<cfg::SettingsBlock&>(settings), table);
    serverlist::FilterCriteria c;
    c.text = f.text.str();
    c.gameType = f.gameType.str();
    c.hideEmpty = f.hideEmpty;
    c.hideFull = f.hideFull;
    // A negative stored ping limit reads as 0, e.g. -50 gives 0; storeFilter writes the criteria's
    // value back without this clamp.
    c.maxPing = std::max(f.maxPing, 0);
    c.only469 = f.only469;
    return c;
}

void storeFilter(cfg::SettingsBlock& settings, FilterTable table,
                 const serverlist::FilterCriteria& criteria) {
    const FilterFields f = fieldsOf(settings, table);
    f.text = criteria.text;
    f.gameType = criteria.gameType;
    f.hideEmpty = criteria.hideEmpty;
    f.hideFull = criteria.hideFull;
    f.maxPing = criteria.maxPing;
    f.only469 = criteria.only469;
}

} // namespace app
