#pragma once

#include <QDialog>

namespace serverlist {
class TFindPlayer;
}

namespace gui {

class ImageList;

// "Find player": the name or pattern, "Find" (the default button), the
// table of the players found with their server, map, team and frags (a
// double click watches the server), how far the search is, and "Close".
// Every widget carries the name of its control.
class FindPlayerWindow final : public QDialog {
public:
    FindPlayerWindow(serverlist::TFindPlayer& find, const ImageList& images,
                     QWidget* parent = nullptr);
};

} // namespace gui
