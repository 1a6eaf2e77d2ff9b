// The input control models: limits, drop-down boxes, radio groups and the
// colour dialog component.

#include "toolkit/Controls.h"
#include "support/FakePlatform.h"
#include "toolkit/ColorDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Controls, AnEditKeepsNoMoreThanItsLimitAndNeverHalfACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        std::string kept;
    };
    // Limits count bytes. A multi-byte character that would end past the limit is dropped whole:
    // "abcd" followed by a two-byte character keeps 4 bytes at a limit of 5, while "abc" followed
    // by one keeps all 5. Bytes that form no UTF-8 sequence are cut one at a time. A limit of 0
    // keeps everything.
    const Case cases[] = {
        {"no limit", std::string(300, 'x'), 0, std::string(300, 'x')},
        {"shorter", "abc", 5, "abc"},
        {"exactly", "abcde", 5, "abcde"},
        {"longer", "abcdefg", 5, "abcde"},
        {"a two-byte character across the limit", "abcd\xc3\xa9", 5, "abcd"},
        {"a two-byte character within", "abc\xc3\xa9z", 5, "abc\xc3\xa9"},
        {"a four-byte character across", "a\xf0\x9f\x98\x80", 4, "a"},
        {"Latin-1 bytes are single characters", "ab\xe9\xe9\xe9", 4, "ab\xe9\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Edit edit;
        edit.setMaxLength(c.limit);
        edit.setText(c.text);
        EXPECT_EQ(edit.text(), c.kept);
    }

    // A limit set later cuts the text already there.
    tk::Edit edit;
    edit.setText("abcdef");
    int changes = 0;
    edit.changed.connect([&changes] { ++changes; });
    edit.setMaxLength(3);
    EXPECT_EQ(edit.text(), "abc");
    // The test asks only that the cut text is announced, not how many change signals it takes.
    EXPECT_GT(changes, 0);
}

TEST(Controls, ADropDownTakesTypedTextAndAListOnlyItsItems) {
    using Style = tk::ComboBox::Style;
    // The two styles get the same items, so each case shows how they differ on the same input.
    tk::ComboBox open(Style::DropDown, {"1", "2", "5"});
    tk::ComboBox list(Style::DropDownList, {"1", "2", "5"});
    struct Case {
        const char* text;
        int openIndex;
        const char* listText;
        int listIndex;
    };
    // "7" is no item: the DropDown box keeps it as its text with index -1, while the DropDownList
    // box clears to "" with -1. Empty text selects nothing in either box.
    const Case cases[] = {{"2", 1, "2", 1}, {"7", -1, "", -1}, {"", -1, "", -1}, {"5", 2, "5", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open.setText(c.text);
        list.setText(c.text);
        EXPECT_EQ(open.text(), c.text);
        EXPECT_EQ(open.itemIndex(), c.openIndex);
        EXPECT_EQ(list.text(), c.listText);
        EXPECT_EQ(list.itemIndex(), c.listIndex);
    }

    // Index 1 is chosen first in each round, so the test shows that -1, 3 (one past the last of
    // three items) and 99 each clear a real selection and its text.
    for (const int index : {-1, 3, 99}) {
        list.setItemIndex(1);
        list.setItemIndex(index);
        EXPECT_EQ(list.itemIndex(), -1);
        EXPECT_EQ(list.text(), "");
    }
    list.setItemIndex(2);
    EXPECT_EQ(list.text(), "5");

    tk::ComboBox limited(Style::DropDown, {});
    // The byte limit applies to a combo box's typed text too: "1234" at 3 keeps "123".
    limited.setMaxLength(3);
    limited.setText("1234");
    EXPECT_EQ(limited.text(), "123");
    int exits = 0;
    limited.onExit = [&exits] { ++exits; };
    limited.exit();
    EXPECT_EQ(exits, 1);
}

TEST(Controls, NewItemsKeepTheTextWhereAnItemHasIt) {
    using Style = tk::ComboBox::Style;
    tk::ComboBox list(Style::DropDownList, {"all", "CTF", "DM"});
    int itemChanges = 0;
    list.itemsChanged.connect([&itemChanges] { ++itemChanges; });
    list.setText("DM");
    // itemIndex follows the text, here from 2 to 3.
    list.setItems({"all", "Assault", "CTF", "DM"}); // the text moves along
    EXPECT_EQ(list.itemIndex(), 3);
    EXPECT_EQ(list.text(), "DM");
    list.setItems({"all", "Assault", "CTF", "DM"}); // the same: nothing to tell
    // Setting an identical list again fires no itemsChanged, so the count stays at the 1 from the
    // first change.
    EXPECT_EQ(itemChanges, 1);
    list.setItems({"all", "CTF"}); // a list without it: none
    EXPECT_EQ(list.itemIndex(), -1);
    EXPECT_EQ(list.text(), "");

    tk::ComboBox open(Style::DropDown, {"1"});
    open.setText("7");
    // In a DropDown box, typed text "7" takes index 1 once a list contains it.
    open.setItems({"5", "7"});
    EXPECT_EQ(open.itemIndex(), 1);
    open.setItems({"5"});
    EXPECT_EQ(open.text(), "7"); // typed text stays
    EXPECT_EQ(open.itemIndex(), -1);
}

TEST(Controls, ARadioGroupHasOneItemOnOrNone) {
    tk::RadioGroup group("Start", {"a", "b", "c"}, 2);
    // The group starts with nothing chosen, whatever the constructor's last argument.
    EXPECT_EQ(group.itemIndex(), -1);
    int changes = 0;
    group.changed.connect([&changes] { ++changes; });
    group.setItemIndex(2);
    EXPECT_EQ(group.itemIndex(), 2);
    group.setItemIndex(2);
    // Choosing the item already on does not fire changed again.
    EXPECT_EQ(changes, 1);
    // Index 3 is past the last of three items, so no item is on.
    group.setItemIndex(3);
    EXPECT_EQ(group.itemIndex(), -1);
}

TEST(Controls, TheColourDialogOpensOnItsLastChoice) {
    fake::FakePlatform platform;
    tk::ColorDialog dialog;
    // Each execute takes the next answer. With nullopt, execute returns false and the colour stays
    // as it was.
    platform.colorAnswers = {tk::Color{0x123456}, std::nullopt, tk::Color{0x00FF00}};
    EXPECT_TRUE(dialog.execute(platform));
    EXPECT_EQ(dialog.color(), 0x123456);
    EXPECT_FALSE(dialog.execute(platform));
    EXPECT_EQ(dialog.color(), 0x123456);
    EXPECT_TRUE(dialog.execute(platform));
    // Each run opens on the colour chosen last: 0 before any choice, then 0x123456 twice, because
    // the cancelled second run kept the first choice.
    EXPECT_EQ(platform.colorDialogStarts, (std::vector<tk::Color>{0, 0x123456, 0x123456}));
    EXPECT_EQ(dialog.color(), 0x00FF00);
}

} // namespace
