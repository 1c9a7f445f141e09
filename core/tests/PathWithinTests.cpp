// Path containment compared element by element; resolving is covered with the project checks.
#include "core/PathWithin.h"

#include <gtest/gtest.h>

// Runs each inner and folder pair through PathIsWithin and prints the pair on a mismatch. A path
// is within itself, a trailing slash on the folder changes nothing, and an empty path on either
// side gives false.
TEST(PathWithin, ComparesWholeElements) {
    const struct {
        const char* inner;
        const char* folder;
        bool within;
    } cases[] = {
        {"/data/site", "/data/site", true},
        {"/data/site/a/b.htm", "/data/site", true},
        {"/data/site/a", "/data/site/", true},
        {"/data/site2/a", "/data/site", false},
        {"/data", "/data/site", false},
        {"/other/site", "/data/site", false},
        {"/data/site", "", false},
        {"", "/data/site", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathIsWithin(c.inner, c.folder), c.within) << c.inner << " in " << c.folder;
}
