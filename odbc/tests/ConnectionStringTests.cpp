// Connection strings: how they read, how a value is written so it stays one value, and passwords
// that never show.
#include "odbc/ConnectionString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Gives name and value pairs, which compare with == and print when a check fails. A string that
// does not parse marks the test failed but does not stop it.
Attributes Parsed(const std::string& text) {
    std::vector<ConnectionAttribute> attributes;
    EXPECT_TRUE(ParseConnectionString(text, attributes)) << text;
    Attributes pairs;
    for (const ConnectionAttribute& a : attributes)
        pairs.emplace_back(a.name, a.value);
    return pairs;
}

TEST(ConnectionString, ReadsAsDriversDo) {
    EXPECT_EQ(
        Parsed("Driver={PostgreSQL Unicode};Server=127.0.0.1; Port = 5432 ;"),
        (Attributes{{"Driver", "PostgreSQL Unicode"}, {"Server", "127.0.0.1"}, {"Port", "5432"}}));
    // Inside braces ";" is plain text and "}}" stands for one "}", so the value is a;b}c. The
    // empty part between the two semicolons is skipped.
    EXPECT_EQ(Parsed("DSN=x;PWD={a;b}}c};;UID=u"),
              (Attributes{{"DSN", "x"}, {"PWD", "a;b}c"}, {"UID", "u"}}));
    // Only the first "=" separates name from value.
    EXPECT_EQ(Parsed("Options=a=b"), (Attributes{{"Options", "a=b"}}));
    EXPECT_EQ(Parsed(""), Attributes{});
    std::vector<ConnectionAttribute> attributes;
    // In turn: no "=", an empty name, a brace never closed, text after the closing brace, and a
    // last part without "=".
    for (const char* bad : {"Driver", "=x", "PWD={open", "PWD={a}b;DSN=x", "DSN=x;junk"})
        EXPECT_FALSE(ParseConnectionString(bad, attributes)) << bad;
}

TEST(ConnectionString, ValuesAreWrittenSoTheyStayOneValue) {
    // Written bare, "a;DSN=other" would add a second DSN. Each value must come back unchanged with
    // its neighbours intact.
    const std::string values[] = {"plain", "a;DSN=other", "}{", "x}}", " lead", "", "p=q"};
    for (const std::string& value : values) {
        const std::string text = "DSN=db;" + ConnectionAttributeText("PWD", value) + ";UID=me";
        EXPECT_EQ(Parsed(text), (Attributes{{"DSN", "db"}, {"PWD", value}, {"UID", "me"}})) << text;
    }
    EXPECT_EQ(ConnectionAttributeText("UID", "me"), "UID=me");
}

TEST(ConnectionString, SecretsNeverShow) {
    for (const char* name : {"PWD", "pwd", "Password", "SSLPassword", "sslpassword"})
        EXPECT_TRUE(IsSecretAttribute(name)) << name;
    // "Pw" shows that a name merely resembling a password's is not secret.
    for (const char* name : {"UID", "Driver", "Pw"})
        EXPECT_FALSE(IsSecretAttribute(name)) << name;

    const std::string text = "Driver=PG;UID=me;PWD={s3;cr}}t};Password=other";
    EXPECT_EQ(ConnectionStringForDisplay(text), "Driver=PG;UID=me;PWD=***;Password=***");
    EXPECT_EQ(ConnectionStringForDisplay("PWD={open"), "(a connection string that does not parse)");
    // The message holds the value as parsed, s3;cr}t, not its braced spelling s3;cr}}t, so the
    // search must use the unescaped form.
    EXPECT_EQ(HideSecrets("failed for me with s3;cr}t and other", text),
              "failed for me with *** and ***");
    // This string does not parse, so no single value can be picked out and its whole text is
    // replaced.
    EXPECT_EQ(HideSecrets("said PWD={open", "PWD={open"), "said ***");
}

} // namespace
