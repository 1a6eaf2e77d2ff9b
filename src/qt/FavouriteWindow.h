#pragma once

#include <QDialog>

namespace favourites {
class TfrmFavourite;
}

namespace gui {

// The "Favourite Editor": a title panel, the boxes for the server's name,
// address and port bound to the core's editor, "Save" (OK) and "Cancel"
// (also Escape and closing the window). Every widget carries the name of its
// control.
class FavouriteWindow final : public QDialog {
    Q_OBJECT
public:
    explicit FavouriteWindow(favourites::TfrmFavourite& editor, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace gui
