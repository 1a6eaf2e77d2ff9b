/*
 * Builds a filter bar widget over a core filter bar model in two rows. The first row holds the
 * filter text, the game type combo box and the count of rows shown. The second holds the hide
 * check boxes, the maximum ping box and the 469 check. Every widget is bound to its model through
 * the binding helpers. Each gets an object name formed from the prefix and its control name, so
 * bars built with different prefixes keep distinct names.
 */
#include "qt/FilterBarView.h"

#include "qt/DisplayText.h"
#include "qt/InputBindings.h"
#include "qt/NamedComboBox.h"
#include "qt/StatusText.h"

#include "serverlist/FilterBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gui {

FilterBarView::FilterBarView(serverlist::FilterBar& bar, const QString& prefix, QWidget* parent)
    : QWidget(parent) {
    setObjectName(prefix + QStringLiteral("FilterBar"));
    // The lambda sets the object name to the prefix followed by the control name.
    const auto name = [&prefix](QWidget* widget, const char* control) {
        widget->setObjectName(prefix + QLatin1String(control));
    };
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);

    // The words, the game type and the count on one line, the checks below.
    auto* words = new QHBoxLayout;
    auto* text = new QLineEdit(this);
    name(text, "TxtFilter");
    text->setPlaceholderText(QStringLiteral("Filter: name, game type or map; -word leaves out"));
    text->setClearButtonEnabled(true);
    bindTextEdit(*text, bar.txtFilter);
    text->setAccessibleName(QStringLiteral("Filter"));
    // With stretch 1, the text box takes all the width the combo box and the count leave.
    words->addWidget(text, 1);
    auto* type = new NamedComboBox(this);
    name(type, "CboGameType");
    type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    type->setAccessibleName(QStringLiteral("Game type"));
    bindComboBox(*type, bar.cboGameType);
    words->addWidget(type);
    // The count changes with every answer of a sweep: no layout for it, and
    // room for the longest count from the start.
    auto* shown = new StatusText(this);
    name(shown, "LblShown");
    // The width of the widest count text plus 8 pixels is measured once, so the label keeps its
    // width as counts change.
    shown->setMinimumWidth(
        shown->fontMetrics().horizontalAdvance(QStringLiteral("9999 shown of 9999 found")) + 8);
    bindStatusText(*shown, bar.lblShown);
    words->addWidget(shown);
    rows->addLayout(words);

    auto* checks = new QHBoxLayout;
    checks->setSpacing(8);
    // Each call builds a check box bound to its model and names it with the prefix. It then
    // appends the box to the second row, in call order.
    const auto check = [this, &name, checks](const char* control, tk::CheckBox& model) {
        // An empty string is passed where a caption would go.
        QCheckBox* box = boundCheckBox(this, "", model);
        name(box, control);
        checks->addWidget(box);
    };
    check("ChkHideEmpty", bar.chkHideEmpty);
    check("ChkHideFull", bar.chkHideFull);
    auto* pingLabel = new QLabel(toDisplay(bar.lblMaxPing.caption()), this);
    checks->addWidget(pingLabel);
    auto* ping = new QLineEdit(this);
    name(ping, "TxtMaxPing");
    // The validator allows whole numbers from 0 to 9999 only. The fixed width fits five digits
    // plus 12 pixels.
    ping->setValidator(new QIntValidator(0, 9999, ping));
    ping->setFixedWidth(ping->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
    ping->setAccessibleName(QStringLiteral("Max ping"));
    // With the box as buddy, the label's mnemonic, if its caption has one, moves the focus to the
    // box.
    pingLabel->setBuddy(ping);
    bindTextEdit(*ping, bar.txtMaxPing);
    checks->addWidget(ping);
    check("Chk469", bar.chk469);
    // The trailing stretch keeps the checks packed to the left.
    checks->addStretch(1);
    rows->addLayout(checks);
}

} // namespace gui
