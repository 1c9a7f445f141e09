// ErrorStringList: what an error file puts in the table, and how loading fails.
#include "error/ErrorString.h"
#include "error/ErrorStringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<unsigned long, std::string>>;

// Copies the table in list order, so comparing the result also checks that entries keep the order
// of the file. The cast relies on the loader adding ErrorString nodes. Their text is not null,
// because the ErrorString constructor turns a missing text into an empty one.
Entries EntriesOf(const ErrorStringList& list) {
    Entries entries;
    for (const Node* node = list.head; node != nullptr; node = node->next) {
        auto* entry = static_cast<const ErrorString*>(node);
        entries.emplace_back(entry->code, entry->text.GetString());
    }
    return entries;
}

// Each test gets its own folder and an empty table. Within a test the table is reused, so the
// append argument decides what a load starts from.
class ErrorStringListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the XXXXXX, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/linkmoor-errfile-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Make(const std::string& content, const char* name = "errors.txt") {
        std::string path = dir + "/" + name;
        // Binary mode keeps the CR and LF bytes as given. The temporary stream closes at the end
        // of this statement, so the file is complete before its path is used, and a second call
        // with the same name replaces the content.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string dir;
    ErrorStringList list;
};

TEST_F(ErrorStringListTest, LoadsEntriesFromFile) {
    // A line that fills the 256-byte line buffer and goes on: its rest must not
    // be read as a line of its own.
    const std::string cut = "3040A105 " + std::string(247, 'x');
    // 9 + 247 = 256 bytes fill the buffer exactly. The loader then reads once more, finds an empty
    // rest and keeps the entry whole.
    const std::string full = "3040A105 " + std::string(247, 'y');
    // 9 + 246 = 255 bytes, so the carriage return becomes byte 256 and the line feed stays unread.
    // The loader must drop that carriage return from the text.
    const std::string crAtCut = "3040A105 " + std::string(246, 'z');
    struct Case {
        const char* name;
        std::string content;
        Entries expected;
    } cases[] = {
        {"first definition wins",
         "/ comment\n\n3040A105 Receive failed\n3040A105 Other text\n",
         {{0x3040A105, "Receive failed"}}},
        {"last line without line end is not loaded",
         "3040A105 Receive failed\n3050A108 Send failed",
         {{0x3040A105, "Receive failed"}}},
        {"CR LF line ends",
         "0000A100 Socket library\r\n30400000 Receiving\r\n",
         {{0x0000A100, "Socket library"}, {0x30400000, "Receiving"}}},
        {"short line has empty text, non-codes skipped",
         "3040A105\nNot a code\n",
         {{0x3040A105, ""}}},
        {"rest of an over-long line dropped",
         cut + "3050A108 bogus\n3050A108 Send failed\n",
         {{0x3040A105, std::string(247, 'x')}, {0x3050A108, "Send failed"}}},
        {"line of exactly 256 bytes",
         full + "\n3050A108 Send failed\n",
         {{0x3040A105, std::string(247, 'y')}, {0x3050A108, "Send failed"}}},
        {"line end split by the cut",
         crAtCut + "\r\n3050A108 Send failed\n",
         {{0x3040A105, std::string(246, 'z')}, {0x3050A108, "Send failed"}}},
        {"over-long last line without line end",
         "3050A108 Send failed\n" + cut + "tail",
         {{0x3050A108, "Send failed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading without append empties the table first, so no case sees the entries of the one
        // before it.
        EXPECT_EQ(list.LoadErrorFile(Make(c.content).c_str(), false), 0UL);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }
}

// The lookup compares whole codes without masking: 0x0000A105 is not found although 0x0000A100 is
// in the table. A miss gives null, which differs from an entry with an empty text.
TEST_F(ErrorStringListTest, FindsByExactCode) {
    ASSERT_EQ(list.LoadErrorFile(Make("3040A105 Receive failed\n0000A100 Socket\n").c_str(), false),
              0UL);
    EXPECT_STREQ(list.FindErrorString(0x3040A105), "Receive failed");
    EXPECT_STREQ(list.FindErrorString(0x0000A100), "Socket");
    EXPECT_EQ(list.FindErrorString(0x0000A105), nullptr);
    list.FreeErrorStrings();
    EXPECT_EQ(list.FindErrorString(0x3040A105), nullptr);
}

TEST_F(ErrorStringListTest, AppendKeepsTableAndFirstDefinition) {
    const std::string first = Make("3040A105 first\n", "a.txt");
    const std::string second = Make("3040A105 second\n3050A108 Send failed\n", "b.txt");

    ASSERT_EQ(list.LoadErrorFile(first.c_str(), false), 0UL);
    // The code 0x3040A105 is already in the table, so the appended file adds only its other entry.
    // The load below without append starts empty and therefore takes "second".
    ASSERT_EQ(list.LoadErrorFile(second.c_str(), true), 0UL);
    EXPECT_EQ(EntriesOf(list), (Entries{{0x3040A105, "first"}, {0x3050A108, "Send failed"}}));

    ASSERT_EQ(list.LoadErrorFile(second.c_str(), false), 0UL);
    EXPECT_EQ(EntriesOf(list), (Entries{{0x3040A105, "second"}, {0x3050A108, "Send failed"}}));
}

// The expected leftovers follow the order of steps in LoadErrorFile: a null name is refused before
// the table is emptied, but the file is opened after that. A missing file thus costs the old
// entries unless the load appends.
TEST_F(ErrorStringListTest, Failures) {
    const std::string loaded = Make("3040A105 Receive failed\n");
    const Entries table = {{0x3040A105, "Receive failed"}};
    struct Case {
        const char* name;
        const char* file;
        bool append;
        unsigned long code;
        Entries left;
    } cases[] = {
        {"null name keeps the table", nullptr, false, 0x60509101, table},
        {"missing file, appending", "/nonexistent-dir/errors.txt", true, 0x20109102, table},
        {"missing file empties the table first",
         "/nonexistent-dir/errors.txt",
         false,
         0x20109102,
         {}},
        // A directory opens but cannot be read.
        {"unreadable file", dir.c_str(), true, 0x20209103, table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills the table for each case, since the case before may have left it empty.
        ASSERT_EQ(list.LoadErrorFile(loaded.c_str(), false), 0UL);
        EXPECT_EQ(list.LoadErrorFile(c.file, c.append), c.code);
        EXPECT_EQ(EntriesOf(list), c.left);
    }
}

} // namespace
