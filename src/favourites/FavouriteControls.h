#pragma once

#include "toolkit/Action.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"

namespace favourites {

// The controls of the main window that the favourites touch. The main window
// owns them; the favourites get references.
struct FavouriteControls {
    tk::StringGrid& favouritestable; // the favourites
    tk::StringGrid& servertable;     // all servers, for "Add to favorites"
    tk::StatusBar& statusBar;        // panel 2: bytes received in all
    tk::Action& actAddFavorite;
    tk::Action& actEditFavorite;
    tk::Action& actRemoveFavorite;
    tk::Action& actFromClip;
    tk::Action& actToClip;
    tk::Action& actAddToFavorites;
    tk::Action& actOpenFavorites;
    tk::Action& actSaveFavorites;
    tk::Action& actQueryFavourites;
    tk::Action& actImportINI;
    tk::Action& actExportINI;
};

} // namespace favourites
