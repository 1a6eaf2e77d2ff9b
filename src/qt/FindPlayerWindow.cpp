/*
 * Builds the find player dialog over the core's find player model. It has the name box with its
 * Find button, a grid of results, a status line and Close. All controls are bound to their core
 * models, and each carries its control's object name.
 */
#include "qt/FindPlayerWindow.h"

#include "qt/ControlBindings.h"
#include "qt/GridView.h"
#include "qt/InputBindings.h"
#include "qt/StatusText.h"

#include "serverlist/FindPlayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

FindPlayerWindow::FindPlayerWindow(serverlist::TFindPlayer& find, const ImageList& images,
                                   QWidget* parent)
    : QDialog(parent) {
    // The starting size comes from the core form's width and height.
    resize(find.form.width(), find.form.height());
    auto* caption = new QLabel(this);
    bindLabel(*caption, find.lblPlayerName);
    auto* name = named(new QLineEdit(this), "txtPlayerName");
    bindTextEdit(*name, find.txtPlayerName);
    caption->setBuddy(name);
    auto* findButton = named(new QPushButton(this), "cmdFind");
    bindButton(*findButton, find.cmdFind);
    findButton->setDefault(true);

    GridView::Options options;
    // Hiding the empty tail shows only rows up to the last filled one. Column 0 then takes the
    // width the other columns leave.
    options.model.hideEmptyTail = true;
    options.fillColumn = 0;
    // Results of a fast search arrive by the hundred: new rows show ten
    // times a second.
    options.model.growEveryMs = 100;
    auto* table = named(new GridView(find.gridPlayers, images, options, this), "gridPlayers");

    auto* result = named(new StatusText(this), "lblResult");
    bindStatusText(*result, find.lblResult);
    auto* close = named(new QPushButton(this), "cmdClose");
    bindButton(*close, find.cmdClose);
    // Close rejects the dialog, the same outcome as Escape.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name, 1);
    nameRow->addWidget(findButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(result, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(nameRow);
    // With stretch 1, the table takes all the height the other rows leave.
    layout->addWidget(table, 1);
    layout->addLayout(bottom);
}

} // namespace gui
