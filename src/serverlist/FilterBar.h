#pragma once

#include "serverlist/ServerFilter.h"
#include "serverlist/TableFilter.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"

#include <functional>
#include <string>

namespace serverlist {

// The filter bar above a server table: a text box for words, a game type
// choice, "Hide empty", "Hide full", a "Max ping" box and "469 and later
// only", with the count of the rows shown. Every change of a control applies
// the filter at once.
class FilterBar {
public:
    static constexpr const char* kAllGameTypes = "All game types";
    // The most characters the text box keeps.
    static constexpr std::size_t kMaxTextLength = 100;

    FilterBar(tk::StringGrid& grid, TableFilter::ServerOf serverOf);
    FilterBar(const FilterBar&) = delete;
    FilterBar& operator=(const FilterBar&) = delete;

    // Installs the handlers of the controls and follows the table.
    void wire();

    // The criteria the controls show.
    [[nodiscard]] FilterCriteria criteria() const;
    // Shows criteria in the controls, which applies them.
    void setCriteria(const FilterCriteria& criteria);

    // "12 shown of 340 found".
    [[nodiscard]] std::string countCaption() const;

    // The criteria changed (to keep them in the settings).
    std::function<void(const FilterCriteria&)> onChanged;

    tk::Edit txtFilter;
    tk::ComboBox cboGameType{tk::ComboBox::Style::DropDownList, {kAllGameTypes}};
    tk::CheckBox chkHideEmpty{"Hide empty", "Hide servers without players"};
    tk::CheckBox chkHideFull{"Hide full", "Hide servers without a free place"};
    tk::Label lblMaxPing{"Max ping"};
    tk::Edit txtMaxPing;
    tk::CheckBox chk469{"469 and later only", "Hide servers older than version 469 or of an "
                                              "unknown version"};
    tk::Label lblShown;

    TableFilter table;

private:
    void apply();
    void showGameTypes();

    // While setCriteria fills the controls one by one.
    bool m_filling = false;
};

} // namespace serverlist
