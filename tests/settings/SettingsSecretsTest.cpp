// The secret settings: in the desktop's keyring where one runs (the file's
// key empty), in the settings file where none does or it refuses them.

#include "settings/SettingsSecrets.h"

#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"

#include "support/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cfg::SecretKeeper;
using cfg::SettingsBlock;

// The keyring key of the SASL password; the first test checks that it is the first secret's key.
constexpr const char* kKey = "IRC/SaslPassword";

// The document as the main window has it: the block written into it.
tk::IniFile written(const SettingsBlock& s) {
    // A fresh file with the block written in, so that load and save see the file exactly as
    // writeSettings leaves it.
    tk::IniFile ini;
    cfg::writeSettings(ini, s);
    return ini;
}

std::string filePassword(const tk::IniFile& ini) {
    return ini.readString("IRC", "SaslPassword", "<none>");
}

// For each secret, checks that it names an existing Text field and has a display name, and
// collects its keyring key.
TEST(SettingsSecrets, EverySecretIsATextSettingAndHasAKeyringKeyOfItsOwn) {
    std::vector<std::string> keys;
    for (const cfg::SecretField& secret : cfg::secretFields()) {
        const cfg::SettingsField* field = cfg::findSettingsField(secret.section, secret.key);
        ASSERT_NE(field, nullptr) << secret.key;
        EXPECT_EQ(field->kind, cfg::FieldKind::Text) << secret.key;
        EXPECT_FALSE(secret.name.empty());
        keys.push_back(cfg::secretKey(secret));
    }
    // Read before sorting, so it checks that secretFields() lists the SASL password first.
    EXPECT_EQ(keys.front(), kKey);
    std::sort(keys.begin(), keys.end());
    // After sorting, equal keys sit side by side, so adjacent_find returns end only when no two
    // secrets share a keyring key.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(SettingsSecrets, WithAKeyringThePasswordLeavesTheFileAndComesBackFromTheKeyring) {
    fake::FakeSecretStore keyring;
    SecretKeeper keeper(&keyring);
    SettingsBlock s;
    s.SaslPassword = "pw=with;odd chars";
    tk::IniFile ini = written(s);
    // save edits ini in place: it empties the password key once the keyring holds the value.
    const SecretKeeper::Saved saved = keeper.save(s, ini);
    EXPECT_FALSE(saved.fileHoldsSecret);
    EXPECT_TRUE(saved.problems.empty());
    EXPECT_EQ(filePassword(ini), "");
    // The value with '=' and ';' reaches the keyring unchanged.
    EXPECT_EQ(keyring.values.at(kKey), "pw=with;odd chars");
    EXPECT_EQ(s.SaslPassword.str(), "pw=with;odd chars") << "the block keeps it";

    // Saved again unchanged: the keyring is not written again.
    (void)keeper.save(s, ini);
    // The keeper remembers what it stored, so an unchanged save skips the keyring write and the
    // count stays 1.
    EXPECT_EQ(keyring.writes, 1);

    // The next run reads the file's empty key and takes the keyring's value.
    SecretKeeper next(&keyring);
    // A second keeper stands for the next start: readSettings yields the file's empty key, and
    // only load fills the block from the keyring.
    SettingsBlock loaded;
    cfg::readSettings(ini, loaded);
    EXPECT_EQ(loaded.SaslPassword.str(), "");
    EXPECT_TRUE(next.load(loaded, ini).empty());
    EXPECT_EQ(loaded.SaslPassword.str(), "pw=with;odd chars");
    (void)next.save(loaded, ini);
    EXPECT_EQ(keyring.writes, 1) << "a value read from the keyring is not written back";
    // One probe from keeper's first save and one from next's load; later saves of the same keeper
    // do not probe again.
    EXPECT_EQ(keyring.probes, 2) << "the keyring is asked once in each run";
}

TEST(SettingsSecrets, APasswordInTheFileMovesToTheKeyringOnTheNextSave) {
    fake::FakeSecretStore keyring;
    // The keyring already holds an older value under the same key, so this checks which source
    // load prefers.
    keyring.values[kKey] = "older";
    tk::IniFile ini;
    ini.writeString("IRC", "SaslPassword", "from the file");
    SettingsBlock s;
    cfg::readSettings(ini, s);
    SecretKeeper keeper(&keyring);
    EXPECT_TRUE(keeper.load(s, ini).empty());
    EXPECT_EQ(s.SaslPassword.str(), "from the file") << "the file's value wins";
    cfg::writeSettings(ini, s);
    EXPECT_FALSE(keeper.save(s, ini).fileHoldsSecret);
    EXPECT_EQ(filePassword(ini), "");
    // The file's value replaces the older keyring value on save.
    EXPECT_EQ(keyring.values.at(kKey), "from the file");
}

TEST(SettingsSecrets, AClearedPasswordIsRemovedFromTheKeyringSoItDoesNotComeBack) {
    fake::FakeSecretStore keyring;
    keyring.values[kKey] = "old";
    SecretKeeper keeper(&keyring);
    SettingsBlock s;
    // The written file has an empty key and no note naming kept secrets, so load falls back to
    // looking the key up in the keyring.
    EXPECT_TRUE(keeper.load(s, written(s)).empty()) << "a file of an older version";
    ASSERT_EQ(s.SaslPassword.str(), "old");
    s.SaslPassword = "";
    tk::IniFile ini = written(s);
    EXPECT_TRUE(keeper.save(s, ini).problems.empty());
    // Clearing the password removes the keyring entry rather than storing an empty value.
    EXPECT_EQ(keyring.values.count(kKey), 0U);
    SettingsBlock next;
    // A fresh keeper loading the saved file gets nothing back, so the cleared password stays
    // cleared.
    EXPECT_TRUE(SecretKeeper(&keyring).load(next, ini).empty());
    EXPECT_EQ(next.SaslPassword.str(), "");
}

TEST(SettingsSecrets, WithoutAKeyringThePasswordStaysInTheFile) {
    // Runs once with no store at all and once with a store whose running flag is false; both must
    // behave the same.
    for (const bool storeExists : {false, true}) {
        SCOPED_TRACE(storeExists ? "a keyring that does not run" : "no keyring at all");
        fake::FakeSecretStore keyring;
        keyring.running = false;
        SecretKeeper keeper(storeExists ? &keyring : nullptr);
        EXPECT_FALSE(keeper.usesKeyring());
        SettingsBlock s;
        s.SaslPassword = "pw";
        tk::IniFile ini = written(s);
        const SecretKeeper::Saved saved = keeper.save(s, ini);
        EXPECT_TRUE(saved.fileHoldsSecret);
        EXPECT_TRUE(saved.problems.empty());
        EXPECT_EQ(filePassword(ini), "pw");
        // Nothing is written to a keyring that does not run.
        EXPECT_TRUE(keyring.values.empty());

        s.SaslPassword = "";
        // An empty password leaves no secret in the file, so fileHoldsSecret is false.
        EXPECT_FALSE(keeper.save(s, ini).fileHoldsSecret) << "no password, nothing to hide";
    }
}

TEST(SettingsSecrets, AKeyringThatRefusesLeavesThePasswordInTheFileAndSaysWhy) {
    fake::FakeSecretStore keyring;
    // Every write is refused with this reason, which must appear in the problem text.
    keyring.refuseWith = "The collection is locked";
    SecretKeeper keeper(&keyring);
    SettingsBlock s;
    s.SaslPassword = "hunter2";
    tk::IniFile ini = written(s);
    const SecretKeeper::Saved saved = keeper.save(s, ini);
    EXPECT_TRUE(saved.fileHoldsSecret);
    EXPECT_EQ(filePassword(ini), "hunter2");
    ASSERT_EQ(saved.problems.size(), 1U);
    EXPECT_EQ(saved.problems[0], "The SASL password could not be stored in the desktop's keyring "
                                 "(The collection is locked).");

    // Once the keyring takes it, the file is emptied.
    keyring.refuseWith.clear();
    // The same keeper retries on the next save; success moves the value and clears both the
    // problem and the file key.
    const SecretKeeper::Saved later = keeper.save(s, ini);
    EXPECT_FALSE(later.fileHoldsSecret);
    EXPECT_TRUE(later.problems.empty());
    EXPECT_EQ(filePassword(ini), "");
    EXPECT_EQ(keyring.values.at(kKey), "hunter2");
}

TEST(SettingsSecrets, ARefusedRemovalIsReportedWithoutTheSecret) {
    fake::FakeSecretStore keyring;
    keyring.values[kKey] = "hunter2";
    SecretKeeper keeper(&keyring);
    SettingsBlock s;
    EXPECT_TRUE(keeper.load(s, written(s)).empty());
    // The secret is loaded first, so the keeper knows the keyring holds it; removal is refused
    // only after that.
    keyring.refuseWith = "Access denied";
    s.SaslPassword = "";
    tk::IniFile ini = written(s);
    const SecretKeeper::Saved saved = keeper.save(s, ini);
    EXPECT_FALSE(saved.fileHoldsSecret);
    ASSERT_EQ(saved.problems.size(), 1U);
    EXPECT_EQ(saved.problems[0],
              "The SASL password could not be removed from the desktop's keyring (Access denied).");
    // The problem text must not contain the removed secret itself.
    EXPECT_EQ(saved.problems[0].find("hunter2"), std::string::npos);
}

TEST(SettingsSecrets, APasswordTheKeyringCannotGiveIsNotClearedThereBySaving) {
    fake::FakeSecretStore keyring;
    keyring.values[kKey] = "hunter2";
    // Every read is refused, so the expected list names three secrets in secretFields() order,
    // each with the refusal reason.
    keyring.refuseReadsWith = "Cancelled by the user";
    SecretKeeper keeper(&keyring);
    SettingsBlock s;
    // One line for each secret the keyring could not give.
    EXPECT_EQ(keeper.load(s, written(s)),
              (std::vector<std::string>{"The SASL password could not be read from the desktop's "
                                        "keyring (Cancelled by the user).",
                                        "The Discord webhook address could not be read from the "
                                        "desktop's keyring (Cancelled by the user).",
                                        "The league database password could not be read from "
                                        "the desktop's keyring (Cancelled by the user)."}));
    EXPECT_EQ(s.SaslPassword.str(), "");
    tk::IniFile ini = written(s);
    const SecretKeeper::Saved saved = keeper.save(s, ini);
    EXPECT_TRUE(saved.problems.empty());
    // The keeper never got the value, so the empty field is not taken as a clearing: the keyring
    // entry is kept and the file holds no secret.
    EXPECT_FALSE(saved.fileHoldsSecret);
    EXPECT_EQ(keyring.values.at(kKey), "hunter2") << "kept for the next start";

    // A password entered since replaces it.
    s.SaslPassword = "new one";
    (void)keeper.save(s, ini);
    // A value entered after the failed read is stored normally, replacing the one that could not
    // be read.
    EXPECT_EQ(keyring.values.at(kKey), "new one");
    EXPECT_EQ(filePassword(ini), "");
}

// Asking a keyring may make the desktop want it unlocked: it is asked only
// where a secret is set, or the file says the keyring keeps one.
TEST(SettingsSecrets, WithoutASecretTheKeyringIsNotAsked) {
    fake::FakeSecretStore keyring;
    tk::IniFile ini; // a first start: no settings file yet
    // Two starts from an empty file: neither load nor save probes the keyring, and the note stays
    // empty.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        SecretKeeper keeper(&keyring);
        SettingsBlock s;
        cfg::readSettings(ini, s);
        EXPECT_TRUE(keeper.load(s, ini).empty());
        cfg::writeSettings(ini, s);
        const SecretKeeper::Saved saved = keeper.save(s, ini);
        EXPECT_FALSE(saved.fileHoldsSecret);
        EXPECT_EQ(keyring.probes, 0);
        EXPECT_EQ(ini.value(cfg::kKeptInKeyringSection, cfg::kKeptInKeyringKey), "");
    }

    // A file of an older version (empty keys, no note) is looked up once;
    // the note written then spares the next start.
    tk::IniFile older;
    // A default block written with no note looks like a file from before the note existed.
    cfg::writeSettings(older, SettingsBlock{});
    SecretKeeper first(&keyring);
    SettingsBlock s;
    EXPECT_TRUE(first.load(s, older).empty());
    // That file costs one probe; first.save then writes the note, so second's load and save add
    // none.
    EXPECT_EQ(keyring.probes, 1);
    (void)first.save(s, older);
    SecretKeeper second(&keyring);
    EXPECT_TRUE(second.load(s, older).empty());
    (void)second.save(s, older);
    EXPECT_EQ(keyring.probes, 1);

    // A secret entered asks it, and the note names it.
    s.SaslPassword = "pw";
    (void)second.save(s, older);
    // Setting a secret makes save probe, and the note then names the SASL password's keyring key.
    EXPECT_EQ(keyring.probes, 2);
    EXPECT_EQ(older.value(cfg::kKeptInKeyringSection, cfg::kKeptInKeyringKey), kKey);
}

TEST(SettingsSecrets, ASecretTheFileSaysTheKeyringKeepsIsMissedAloudWithoutAKeyring) {
    fake::FakeSecretStore keyring;
    keyring.running = false;
    tk::IniFile ini = written(SettingsBlock{});
    // The note claims the keyring holds the SASL password while the keyring is not running.
    ini.writeString(cfg::kKeptInKeyringSection, cfg::kKeptInKeyringKey, kKey);
    SecretKeeper keeper(&keyring);
    SettingsBlock s;
    // Load reports the missing secret instead of silently leaving it empty.
    EXPECT_EQ(keeper.load(s, ini),
              (std::vector<std::string>{"The SASL password could not be read from the desktop's "
                                        "keyring (no keyring answers)."}));
    // Kept in the note for a start where the keyring runs again.
    (void)keeper.save(s, ini);
    // Save keeps the note, so a later start with a running keyring still looks the password up.
    EXPECT_EQ(ini.value(cfg::kKeptInKeyringSection, cfg::kKeptInKeyringKey), kKey);
}

} // namespace
