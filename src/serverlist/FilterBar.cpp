/*
 * Ties the filter bar's controls to a TableFilter. Each control change reads the controls into
 * FilterCriteria, hands them to the table only when they differ from what it holds, and then
 * reports them through onChanged. setCriteria fills the controls under a flag, so the filter is
 * applied once at the end and not once per control. The game type list is rebuilt from the types
 * the table has seen, and a chosen type stays on offer. The table's count changes update the
 * caption of shown rows.
 */
#include "serverlist/FilterBar.h"

#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace serverlist {

namespace {
// "9999": the longest ping a table shows.
constexpr std::size_t kMaxPingDigits = 4;
} // namespace

FilterBar::FilterBar(tk::StringGrid& grid, TableFilter::ServerOf serverOf)
    : table(grid, std::move(serverOf)) {
    // The text box keeps at most 100 characters, kMaxTextLength.
    txtFilter.setMaxLength(kMaxTextLength);
    txtFilter.setHint("Filter|Words of the name, game type or map; -word leaves out");
    // Four digits, so the highest ping that can be typed is 9999.
    txtMaxPing.setMaxLength(kMaxPingDigits);
    txtMaxPing.setHint("Max ping|Hide servers with a higher ping; empty for any");
    cboGameType.setItemIndex(0);
    lblShown.setCaption(countCaption());
}

void FilterBar::wire() {
    for (tk::Signal<>* changed : {&txtFilter.changed, &cboGameType.changed, &chkHideEmpty.changed,
                                  &chkHideFull.changed, &txtMaxPing.changed, &chk469.changed}) {
        changed->connect([this] { apply(); });
    }
    table.onCountsChanged = [this] { lblShown.setCaption(countCaption()); };
    table.onGameTypesChanged = [this] { showGameTypes(); };
    table.wire();
    lblShown.setCaption(countCaption());
}

FilterCriteria FilterBar::criteria() const {
    FilterCriteria c;
    c.text = txtFilter.text();
    // Index 0 is kAllGameTypes: gameType then stays empty, which puts no limit on the type.
    if (cboGameType.itemIndex() > 0) {
        c.gameType = cboGameType.text();
    }
    c.hideEmpty = chkHideEmpty.checked();
    c.hideFull = chkHideFull.checked();
    // Empty or non-numeric text reads as 0, which means no ping limit; a negative entry such as
    // "-5" is clamped to 0 as well.
    c.maxPing = std::max(tk::toIntDef(tk::trimmed(txtMaxPing.text()), 0), 0);
    c.only469 = chk469.checked();
    return c;
}

void FilterBar::setCriteria(const FilterCriteria& c) {
    // Each setter below fires its control's changed signal; m_filling makes apply return at once,
    // so the single apply at the end sees the whole set of criteria.
    m_filling = true;
    txtFilter.setText(c.text);
    if (!c.gameType.empty()) {
        // A type not seen yet (the table fills later) is offered all the same.
        const std::vector<std::string>& items = cboGameType.items();
        if (std::find(items.begin(), items.end(), c.gameType) == items.end()) {
            std::vector<std::string> more = items;
            more.push_back(c.gameType);
            cboGameType.setItems(std::move(more));
        }
        cboGameType.setText(c.gameType);
    } else {
        cboGameType.setItemIndex(0);
    }
    chkHideEmpty.setChecked(c.hideEmpty);
    chkHideFull.setChecked(c.hideFull);
    txtMaxPing.setText(c.maxPing > 0 ? tk::intText(c.maxPing) : std::string());
    chk469.setChecked(c.only469);
    m_filling = false;
    apply();
}

void FilterBar::showGameTypes() {
    std::vector<std::string> items{kAllGameTypes};
    const std::vector<std::string>& seen = table.gameTypes();
    items.insert(items.end(), seen.begin(), seen.end());
    // The chosen type stays on offer while no row shows it.
    const std::string chosen = cboGameType.itemIndex() > 0 ? cboGameType.text() : std::string();
    if (!chosen.empty() && std::find(seen.begin(), seen.end(), chosen) == seen.end()) {
        items.push_back(chosen);
    }
    cboGameType.setItems(std::move(items));
    // With no type chosen, the first entry, kAllGameTypes, is selected again after the items are
    // replaced.
    if (chosen.empty()) {
        cboGameType.setItemIndex(0);
    }
}

void FilterBar::apply() {
    if (m_filling) {
        return;
    }
    const FilterCriteria c = criteria();
    // Equal criteria skip both the table and onChanged, so setting a control to its current value,
    // or restoring the criteria the table already holds, triggers nothing.
    if (c == table.criteria()) {
        return;
    }
    table.setCriteria(c);
    if (onChanged) {
        onChanged(c);
    }
}

std::string FilterBar::countCaption() const {
    return tk::intText(table.shown()) + " shown of " + tk::intText(table.found()) + " found";
}

} // namespace serverlist
