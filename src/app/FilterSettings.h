#pragma once

#include "serverlist/ServerFilter.h"
#include "settings/SettingsBlock.h"

namespace app {

// The two tables with a filter bar.
enum class FilterTable { Servers, Favourites };

// A filter bar's criteria as the settings keep them.
[[nodiscard]] serverlist::FilterCriteria filterFromSettings(const cfg::SettingsBlock& settings,
                                                            FilterTable table);
void storeFilter(cfg::SettingsBlock& settings, FilterTable table,
                 const serverlist::FilterCriteria& criteria);

} // namespace app
