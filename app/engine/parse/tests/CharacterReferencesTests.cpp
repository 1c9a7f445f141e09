// Character references: what a title, meta tag or link text reads as once recorded.
#include "app/engine/parse/CharacterReferences.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterReferences, DecodedAsBrowsersRead) {
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        {"Event Loop &#8212; Python", "Event Loop \u2014 Python"},
        {"amk&#64;amk&#46;ca", "amk@amk.ca"},
        {"&#x2013;&#X2013;", "\u2013\u2013"},
        {"&amp;&lt;&gt;&quot;&apos;&nbsp;", "&<>\"'\u00a0"},
        {"Caf&eacute; &copy; &thetasym; &Omega;", "Caf\u00e9 \u00a9 \u03d1 \u03a9"},
        {"&#150; &#128;", "\u2013 \u20ac"}, // as Windows-1252 shows them
        {"&#64 no semicolon", "@ no semicolon"},
        {"&#0; &#xD800; &#x110000; &#99999999999;", "\ufffd \ufffd \ufffd \ufffd"},
        {"&#128512;", "\U0001F600"},
        // Not references: left as written.
        {"AT&T & friends", "AT&T & friends"},
        {"&unknown; &amp &#; &#x; &;", "&unknown; &amp &#; &#x; &;"},
        {"&&amp;&", "&&&"},
        {"&ampersand;", "&ampersand;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeCharacterReferences(c.written), c.read) << c.written;
}

} // namespace
