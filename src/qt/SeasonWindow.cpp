/*
 * Builds the dialog that hosts the season page. It takes its title and size from the season view's
 * form, adds minimise and maximise buttons and a size grip, and fills its one layout with a
 * SeasonPageView.
 */
#include "qt/SeasonWindow.h"

#include "qt/ControlBindings.h"
#include "qt/DisplayText.h"
#include "qt/SeasonPageView.h"

#include "app/SeasonView.h"

#include <QVBoxLayout>

namespace gui {

SeasonWindow::SeasonWindow(app::TSeasonView& season, const ImageList& images, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SeasonWindow"));
    setWindowTitle(toDisplay(season.form.caption()));
    // Minimise and maximise as a main window has them.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // Width and height come from the core's form, so the window opens at the size the form
    // declares.
    resize(season.form.width(), season.form.height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(named(new SeasonPageView(season, images, this), "SeasonPage"));
}

} // namespace gui
