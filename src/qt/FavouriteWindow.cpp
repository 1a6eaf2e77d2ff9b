/*
 * Builds the favourite server dialog over the core's favourite editor: a bold title panel, three
 * labelled line edits bound to the editor's edit models, and Save and Cancel buttons. The small
 * helpers create each widget with the object name of its core control, and showEvent later finds
 * the name box by that name. The dialog's result carries the outcome: Save accepts, and Cancel
 * rejects.
 */
#include "qt/FavouriteWindow.h"

#include "qt/ControlBindings.h"
#include "qt/DisplayText.h"
#include "qt/FormDialog.h"
#include "qt/InputBindings.h"

#include "favourites/FavouriteEditor.h"
#include "toolkit/Form.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

namespace {

// The box is named after its control so findChild can reach it, and gets the fixed width the
// editor declares for that field.
QLineEdit* edit(QWidget* parent, const char* name, tk::Edit& model, int width) {
    auto* widget = new QLineEdit(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setFixedWidth(width);
    bindTextEdit(*widget, model);
    return widget;
}

// The caption is read from the model once, here, and the button is not bound to it. The caller
// wires the click itself.
QPushButton* button(QWidget* parent, const char* name, tk::Button& model) {
    auto* widget = new QPushButton(toDisplay(model.caption()), parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The panel across the top with the dialog's title.
QFrame* titlePanel(QWidget* parent, tk::Label& model) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("pnlTop"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    QLabel* title = boundLabel(panel, model);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(title);
    return panel;
}

} // namespace

FavouriteWindow::FavouriteWindow(favourites::TfrmFavourite& editor, QWidget* parent)
    : QDialog(parent) {
    using favourites::TfrmFavourite;
    setObjectName(QStringLiteral("frmFavourite"));
    setWindowTitle(toDisplay(editor.form.caption()));
    // The starting size comes from the core form's width and height.
    resize(editor.form.width(), editor.form.height());

    QLineEdit* name =
        edit(this, "txtServername", editor.txtServername, TfrmFavourite::kServernameWidth);
    QLineEdit* address = edit(this, "txtHostip", editor.txtHostip, TfrmFavourite::kHostipWidth);
    QLineEdit* port = edit(this, "txtHostport", editor.txtHostport, TfrmFavourite::kHostportWidth);
    auto* fields = new QGridLayout;
    fields->addWidget(boundLabel(this, editor.lblServername), 0, 0);
    fields->addWidget(name, 0, 1, Qt::AlignLeft);
    fields->addWidget(boundLabel(this, editor.lblHostip), 1, 0);
    fields->addWidget(address, 1, 1, Qt::AlignLeft);
    fields->addWidget(boundLabel(this, editor.lblHostport), 2, 0);
    fields->addWidget(port, 2, 1, Qt::AlignLeft);
    // Column 1 takes the spare width, yet each box keeps its fixed width because it is aligned
    // left instead of stretched.
    fields->setColumnStretch(1, 1);

    QPushButton* save = button(this, "cmd_OK", editor.cmd_OK);
    QPushButton* cancel = button(this, "cmd_Cancel", editor.cmd_Cancel);
    // As the default button, Save is pressed by Enter in any of the boxes.
    save->setDefault(true);
    // Save only accepts the dialog, setting its result to Accepted.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the window's close button reject the dialog as well.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titlePanel(this, editor.lblTitle));
    layout->addLayout(fields);
    // When the dialog is taller than its contents, the stretch keeps the fields at the top and the
    // buttons at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The tab order of the editor: name, port, Save, address, Cancel.
    setTabOrder(name, port);
    // Each call puts its second widget right after its first, so the four calls chain the five
    // widgets into one sequence.
    setTabOrder(port, save);
    setTabOrder(save, address);
    setTabOrder(address, cancel);
}

void FavouriteWindow::showEvent(QShowEvent* event) {
    // The dialog is centred at every showing, not only the first.
    centreOnScreen(*this);
    QDialog::showEvent(event);
    // Each opening starts in the name box, its text selected for typing over.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("txtServername"))) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}

} // namespace gui
