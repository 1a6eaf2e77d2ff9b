/*
 * Builds the find dialog over the core's find dialog model: a labelled text box, the match case
 * and whole word checks, two radio group boxes for direction and scope, a result label, and Find
 * Next and Close. Each widget is named after its core control and bound to it. Only Close is tied
 * to the dialog here, rejecting it.
 */
#include "qt/FindWindow.h"

#include "qt/ControlBindings.h"
#include "qt/InputBindings.h"

#include "app/FindDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

// Unlike the other dialogs, this one takes no starting size from its core form, so its size comes
// from its layout.
FindWindow::FindWindow(app::TFindDialog& find, QWidget* parent) : QDialog(parent) {
    auto* caption = new QLabel(this);
    bindLabel(*caption, find.lblFindText);
    auto* text = named(new QLineEdit(this), "txtFindText");
    bindTextEdit(*text, find.txtFindText);
    // The label's mnemonic, if its caption has one, moves the focus to the text box.
    caption->setBuddy(text);

    auto* matchCase = named(new QCheckBox(this), "chkMatchCase");
    bindCheckBox(*matchCase, find.chkMatchCase);
    auto* wholeWords = named(new QCheckBox(this), "chkWholeWords");
    bindCheckBox(*wholeWords, find.chkWholeWords);
    // Each group box is bound to a core radio group, which fills in its buttons and caption.
    auto* direction = named(new QGroupBox(this), "rgrDirection");
    bindRadioGroup(*direction, find.rgrDirection);
    auto* scope = named(new QGroupBox(this), "rgrScope");
    bindRadioGroup(*scope, find.rgrScope);

    auto* result = named(new QLabel(this), "lblResult");
    bindLabel(*result, find.lblResult);
    // Word wrap makes a long result message grow the label downwards instead of widening the
    // dialog.
    result->setWordWrap(true);

    auto* findNext = named(new QPushButton(this), "cmdFindNext");
    bindButton(*findNext, find.cmdFindNext);
    // As the default button, Find Next is pressed by Enter in the text box.
    findNext->setDefault(true);
    auto* close = named(new QPushButton(this), "cmdClose");
    bindButton(*close, find.cmdClose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(caption);
    textRow->addWidget(text, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(direction);
    groups->addWidget(scope);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(findNext);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addWidget(matchCase);
    layout->addWidget(wholeWords);
    layout->addLayout(groups);
    layout->addWidget(result);
    // The stretch keeps the controls at the top and the buttons at the bottom when the dialog is
    // taller than they need.
    layout->addStretch(1);
    layout->addLayout(buttons);
}

} // namespace gui
