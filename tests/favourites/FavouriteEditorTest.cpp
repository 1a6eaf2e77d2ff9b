/*
 * Tests the favourite editor form. SetEntry shows the name, address and port of an entry. GetEntry
 * copies the held entry over the target as a whole, with the three fields as edited: the address
 * and port are trimmed of blanks, the name is not, and each text is cut to its field's length. The
 * template for a new favourite is an unanswered server on port 7777.
 */
#include "favourites/FavouriteEditor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using favourites::TfrmFavourite;

TEST(FavouriteEditor, ShowsTheThreeFieldsAndHandsBackTheWholeEntry) {
    TfrmFavourite editor;
    query::ServerEntry answered;
    answered.hostname = "My server";
    answered.address = "192.0.2.10";
    answered.hostport = "7777";
    answered.gametype = "CTFGame";
    answered.maptitle = "Facing Worlds";
    answered.numplayers = 6;
    answered.ping = 48;
    answered.responded = true;
    editor.SetEntry(answered);
    EXPECT_EQ(editor.txtServername.text(), "My server");
    EXPECT_EQ(editor.txtHostip.text(), "192.0.2.10");
    EXPECT_EQ(editor.txtHostport.text(), "7777");

    editor.txtServername.setText(" Renamed ");
    editor.txtHostip.setText(" ut.example.net\t");
    editor.txtHostport.setText("7790 ");
    query::ServerEntry target;
    target.mapname = "overwritten";
    // The target's mapname is replaced by the held entry's empty one, which shows the copy is
    // whole and not field by field.
    editor.GetEntry(target);
    EXPECT_EQ(target.hostname, " Renamed ") << "a name is the user's, blanks and all";
    EXPECT_EQ(target.address, "ut.example.net");
    EXPECT_EQ(target.hostport, "7790");
    EXPECT_EQ(target.gametype, "CTFGame");
    EXPECT_EQ(target.maptitle, "Facing Worlds");
    EXPECT_EQ(target.numplayers, 6);
    EXPECT_EQ(target.ping, 48);
    EXPECT_TRUE(target.responded);
    EXPECT_EQ(target.mapname, "") << "the held entry replaces the target whole";
}

// The name is cut at 127 bytes without splitting a UTF-8 character. The address keeps its first 29
// characters, "a-very-long-host-name.example". The port keeps its first 5 digits.
TEST(FavouriteEditor, TextsLongerThanTheirFieldsAreCut) {
    TfrmFavourite editor;
    editor.SetEntry(favourites::favouriteTemplate());
    // 130 bytes of name ending in two-byte characters: the cut after 127
    // bytes falls inside the first, which goes whole.
    std::string name(126, 'n');
    name += "\xC3\xA9\xC3\xA9"; // éé
    editor.txtServername.setText(name);
    editor.txtHostip.setText("a-very-long-host-name.example.net");
    editor.txtHostport.setText("1234567");
    query::ServerEntry target;
    editor.GetEntry(target);
    EXPECT_EQ(target.hostname.view(), std::string(126, 'n'));
    EXPECT_EQ(target.address.view(), "a-very-long-host-name.example");
    EXPECT_EQ(target.hostport.view(), "12345");
}

TEST(FavouriteEditor, TheTemplateIsANewServerOnTheDefaultPort) {
    const query::ServerEntry entry = favourites::favouriteTemplate();
    EXPECT_EQ(entry.hostname, "Another UT Server");
    EXPECT_EQ(entry.address, "");
    EXPECT_EQ(entry.hostport, "7777");
    EXPECT_FALSE(entry.responded);
    EXPECT_EQ(entry.ping, 0);
    EXPECT_EQ(entry.gametype, "");
}

} // namespace
