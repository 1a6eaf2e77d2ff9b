// The Qt backend's keyring against a real Secret Service: a gnome-keyring
// started for the test on a session bus of its own (run-with-keyring.sh),
// and no service at all, which must count as no keyring, quickly.

#include "qt/QtSecretStore.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Set by the launcher: "1" where it started a keyring, "0" where the bus
// has none.
bool keyringStarted() {
    const char* value = std::getenv("SKARVELL_TEST_KEYRING");
    return value != nullptr && std::string(value) == "1";
}

TEST(QtSecretStore, AgainstARunningKeyringWritesReadsAndRemoves) {
    if (!keyringStarted()) {
        GTEST_SKIP() << "run by run-with-keyring.sh only";
    }
    gui::QtSecretStore store(QStringLiteral("Skarvell test"));
    ASSERT_TRUE(store.available());
    const std::string key = "IRC/SaslPassword";
    const std::string value = "p\xC3\xA4ss word;=with odd";
    const tk::SecretRead none = store.read(key);
    EXPECT_TRUE(none.ok) << none.reason;
    EXPECT_FALSE(none.found);
    const tk::SecretOutcome written = store.write(key, value);
    ASSERT_TRUE(written.ok) << written.reason;
    tk::SecretRead read = store.read(key);
    EXPECT_TRUE(read.ok && read.found) << read.reason;
    EXPECT_EQ(read.value, value);
    ASSERT_TRUE(store.write(key, "second").ok);
    EXPECT_EQ(store.read(key).value, "second");
    EXPECT_TRUE(store.remove(key).ok);
    read = store.read(key);
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.found);
    EXPECT_TRUE(store.remove(key).ok) << "removing nothing succeeds";
}

TEST(QtSecretStore, WithoutASecretServiceThereIsNoKeyringAndNothingHangs) {
    if (keyringStarted()) {
        GTEST_SKIP() << "run without a keyring only";
    }
    gui::QtSecretStore store(QStringLiteral("Skarvell test"), 5000, 5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(store.available());
    const tk::SecretRead read = store.read("IRC/SaslPassword");
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.found);
    const tk::SecretOutcome written = store.write("IRC/SaslPassword", "pw");
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.reason.empty());
    EXPECT_LT(clock.elapsed(), 6000) << "asked once, within the time allowed";
}

} // namespace
