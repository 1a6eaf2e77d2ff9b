#pragma once

#include <QDialog>

namespace app {
class TSeasonView;
}

namespace gui {

class ImageList;

// "Season": a window of its own beside the main window (whose page list has
// no room for another page), at the main window's first size, showing the
// Season page. Not modal: the night goes on behind it.
class SeasonWindow final : public QDialog {
public:
    SeasonWindow(app::TSeasonView& season, const ImageList& images, QWidget* parent = nullptr);
};

} // namespace gui
