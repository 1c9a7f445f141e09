// The keyring store: a round trip where a keyring exists, a clear refusal where none does.
#include "app/persist/KeyringPasswordStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(KeyringPasswordStore, StoresFetchesAndForgetsOrSaysItCannot) {
    int argc = 1;
    char name[] = "tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    KeyringPasswordStore store;
    const char* project = "/tmp/linkmoor-keyring-test/Test.lmp";
    EXPECT_TRUE(store.Store(project, "http://never.stored", "")) << "nothing to forget";

    String fetched;
    if (!store.Store(project, "http://h", "s3cret")) {
        EXPECT_FALSE(store.Available());
        EXPECT_FALSE(store.Fetch(project, "http://h", fetched)) << "and it does not retry";
        return;
    }
    ASSERT_TRUE(store.Fetch(project, "http://h", fetched));
    EXPECT_STREQ(fetched.GetString(), "s3cret");
    EXPECT_TRUE(store.Store(project, "http://h", ""));
    EXPECT_FALSE(store.Fetch(project, "http://h", fetched)) << "a cleared password is gone";
}

} // namespace
