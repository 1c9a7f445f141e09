// ErrorNode and Error: records, the report format, the error log and showing errors.
#include "error/Error.h"
#include "error/ErrorNode.h"
#include "error/ErrorStringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Follows an error from its record through the formatted report to the log file and the message
// handler. The report layout is pinned by literal texts in FormatsEightLines; the tests of
// GetErrors and of the log then build their expected text with Report, so they check order,
// separators and line ends rather than the layout again. Tests that need files derive from
// TempDir, which gives each its own folder. The time zone and the message handler belong to the
// whole process, so the tests that change them put them back.
const std::string kSeparator(40, '-');

// The format is spelled out here instead of taken from ErrorNode::kTimeFormat, so a change to that
// constant makes the stamp test fail.
std::string Stamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y:%H:%M:%S", &local);
    return text;
}

std::string Report(const Error& collector, const ErrorNode& record) {
    String out;
    collector.BuildErrorMsg(&record, out);
    return out.GetString();
}

// Checks structure only: each lead byte must be followed by as many continuation bytes (10xxxxxx)
// as it announces. A lone 0xC3 at the end announces 2 bytes with 1 left and fails, and so does a
// continuation byte where a lead is due, which gets length 0.
bool IsWholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The array must be writable, because mkdtemp puts the final name in place of the XXXXXX.
        char pattern[] = "/tmp/linkmoor-error-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Make(const std::string& content, const char* name) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A file that cannot be opened reads as an empty string, so a missing log shows up as a
    // mismatch with the expected report.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir;
};

// Time stamps are local time: with a zone half an hour off any whole-hour
// zone, a stamp made from UTC cannot pass.
TEST(ErrorNodeTest, SetErrorStampsLocalTime) {
    const char* saved = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text getenv returned. Afterwards the pointer
    // serves only to tell whether TZ was set at all.
    std::string savedZone = saved != nullptr ? saved : "";
    // POSIX zone offsets count westward, so -5:30 means five and a half hours ahead of UTC.
    setenv("TZ", "LMT-5:30", 1);
    // localtime_r is not required to reread TZ by itself, so the new zone is applied explicitly.
    tzset();

    // The clock may tick while the node is made. Taking the time on both sides lets the stamp
    // match either second.
    std::time_t before = std::time(nullptr);
    ErrorNode node(0x3040A105, "first");
    std::time_t after = std::time(nullptr);
    std::string stamp = node.timeStamp.GetString();
    // Both expected stamps must be formatted before the old zone returns, or they would be in a
    // different zone from the node's.
    std::string expectedBefore = Stamp(before);
    std::string expectedAfter = Stamp(after);

    // An unset TZ is not the same as an empty one, so a variable that was absent is removed again
    // instead of being set to "".
    if (saved != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    EXPECT_TRUE(stamp == expectedBefore || stamp == expectedAfter) << stamp;
    EXPECT_EQ(node.code, 0x3040A105UL);
    EXPECT_STREQ(node.message.GetString(), "first");
}

TEST(ErrorNodeTest, NullMessageKeepsPreviousAndClearEmptiesAll) {
    ErrorNode node(0x3040A105, "first");
    node.SetError(0x3050A108, nullptr);
    EXPECT_EQ(node.code, 0x3050A108UL);
    EXPECT_STREQ(node.message.GetString(), "first");

    node.ClearError();
    EXPECT_STREQ(node.timeStamp.GetString(), "");
    EXPECT_EQ(node.code, 0UL);
    EXPECT_STREQ(node.message.GetString(), "");

    // Code 0 makes a cleared record, so the message passed with it is dropped.
    ErrorNode cleared(0, "ignored");
    EXPECT_STREQ(cleared.timeStamp.GetString(), "");
    EXPECT_STREQ(cleared.message.GetString(), "");
}

class BuildErrorMsgTest : public TempDir {};

// The three texts are looked up under parts of the code. For 0x3040A105 the module key is
// 0x0000A100, the system key 0x30400000 and the error key 0x0000A105, while the second line prints
// the shifted fields 0x304, 0x0a1 and 0x05. The top bit only selects FATAL: 0xB090A10D still shows
// system 0x309.
TEST_F(BuildErrorMsgTest, FormatsEightLines) {
    const std::string names =
        "0000A100 Socket library\n30400000 Receiving\n0000A105 Receive failed\n";
    // Lines with a code and nothing after it load as entries with empty text, which is different
    // from having no entry.
    const std::string empty = "0000A100\n30400000\n0000A105\n";
    struct Case {
        const char* name;
        unsigned long code;
        std::string table; // error file content; empty for no table attached
        std::string head;  // the first two lines
        std::string texts; // the module, system and error key lines
    } cases[] = {
        {"no table", 0x3040A105, "",
         "NON-FATAL ERROR: 0x3040a105\nSYSTEM: 0x304  MODULE: 0x0a1  ERROR: 0x05\n",
         "Unknown Code Module\nUnknown System Error\nUnknown Error\n"},
        {"fatal bit", 0xB090A10D, "",
         "FATAL ERROR: 0xb090a10d\nSYSTEM: 0x309  MODULE: 0x0a1  ERROR: 0x0d\n",
         "Unknown Code Module\nUnknown System Error\nUnknown Error\n"},
        {"texts by key", 0x3040A105, names,
         "NON-FATAL ERROR: 0x3040a105\nSYSTEM: 0x304  MODULE: 0x0a1  ERROR: 0x05\n",
         "Socket library\nReceiving\nReceive failed\n"},
        // Only an empty module text counts as unknown.
        {"empty texts", 0x3040A105, empty,
         "NON-FATAL ERROR: 0x3040a105\nSYSTEM: 0x304  MODULE: 0x0a1  ERROR: 0x05\n",
         "Unknown Code Module\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the collector, so it is destroyed after it; the collector keeps only a
        // pointer to the table.
        ErrorStringList table;
        Error collector;
        if (!c.table.empty()) {
            ASSERT_EQ(table.LoadErrorFile(Make(c.table, "errors.txt").c_str(), false), 0UL);
            collector.SetErrorStringList(&table);
        }
        ErrorNode record(c.code, "10054");
        // The time stamp comes from the record, as it depends on the clock. "Error" is the module
        // name a new collector starts with.
        EXPECT_EQ(Report(collector, record),
                  c.head + record.timeStamp.GetString() + "\nError\n" + c.texts + "10054\n");
    }
}

TEST_F(BuildErrorMsgTest, NullRecordLeavesOutputAlone) {
    Error collector;
    String out("before");
    collector.BuildErrorMsg(nullptr, out);
    EXPECT_STREQ(out.GetString(), "before");
}

// A report longer than its 512-byte buffer is cut, never overrun, and the cut
// does not leave half a character behind.
TEST_F(BuildErrorMsgTest, LongReportIsCutToFit) {
    // Each shifted case puts one byte in front, moving every character boundary by one. For
    // two-byte characters this means that one of the pair has a character split by the cut,
    // whatever the length of the lines before the message.
    struct Case {
        const char* name;
        std::string moduleName;
        std::string message;
    } cases[] = {
        {"long message", "Error", std::string(4000, 'x')},
        {"long module name", std::string(4000, 'M'), "m"},
        {"two-byte characters", "Error", Repeat("\xC3\xA9", 400)},
        {"two-byte characters, shifted", "Error", "a" + Repeat("\xC3\xA9", 400)},
        {"three-byte characters", "Error", Repeat("\xE2\x82\xAC", 300)},
        {"three-byte characters, shifted", "Error", "a" + Repeat("\xE2\x82\xAC", 300)},
        {"four-byte characters", "Error", Repeat("\xF0\x9F\x98\x80", 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Error collector;
        collector.SetModuleName(c.moduleName.c_str());
        ErrorNode record(0x3040A105, c.message.c_str());
        std::string report = Report(collector, record);
        // The buffer holds 512 bytes including the NUL, which leaves 511 for text. Dropping a
        // split character removes at most the first 3 bytes of a four-byte one, hence the lower
        // bound of 508.
        EXPECT_LE(report.size(), 511u);
        EXPECT_GE(report.size(), 508u);
        EXPECT_EQ(report.rfind("NON-FATAL ERROR: 0x3040a105\n", 0), 0u);
        EXPECT_TRUE(IsWholeUtf8(report));
    }
}

TEST(ErrorTest, GetErrorsListsNewestFirst) {
    Error collector;
    String out;
    collector.GetErrors(out, true);
    EXPECT_STREQ(out.GetString(), "No Errors");

    ASSERT_TRUE(collector.AddError(0x3040A105, "first"));
    ASSERT_TRUE(collector.AddError(0x3050A108, "second"));
    // Records are added at the head of the list, so the head is the last error added and next
    // leads to older ones.
    auto* newest = static_cast<ErrorNode*>(collector.errors.head);
    auto* oldest = static_cast<ErrorNode*>(newest->next);
    ASSERT_EQ(newest->code, 0x3050A108UL);
    // Built while the records are still listed; the clearing call below ends their use, and only
    // this copy is compared afterwards.
    const std::string expected = kSeparator + "\n" + Report(collector, *newest) + kSeparator +
                                 "\n" + Report(collector, *oldest);

    // The output still holds "No Errors" from above, so a match also shows that GetErrors replaces
    // the text instead of appending to it.
    collector.GetErrors(out, false);
    EXPECT_EQ(out.GetString(), expected);
    EXPECT_EQ(collector.GetErrorCount(), 2UL);

    collector.GetErrors(out, true);
    EXPECT_EQ(out.GetString(), expected);
    EXPECT_EQ(collector.GetErrorCount(), 0UL);
    collector.GetErrors(out, false);
    EXPECT_STREQ(out.GetString(), "No Errors");
}

TEST(ErrorTest, AddingARecordCopiesItWithoutRenewing) {
    Error collector;
    ErrorNode record(0x3040A105, "10054");
    // An old stamp makes the difference visible: a copy that went through SetError would carry the
    // current time.
    record.timeStamp = "01/02/2003:04:05:06";
    ASSERT_TRUE(collector.AddError(record));

    auto* copy = static_cast<ErrorNode*>(collector.errors.head);
    ASSERT_NE(copy, nullptr);
    // The collector must link a node of its own, since this record is a local variable.
    EXPECT_NE(copy, &record);
    EXPECT_STREQ(copy->timeStamp.GetString(), "01/02/2003:04:05:06");
    EXPECT_EQ(copy->code, 0x3040A105UL);
    EXPECT_STREQ(copy->message.GetString(), "10054");
}

class ErrorCleanupTest : public TempDir {};

TEST_F(ErrorCleanupTest, ForgetsTableAndRecords) {
    ErrorStringList table;
    ASSERT_EQ(table.LoadErrorFile(Make("0000A105 Receive failed\n", "errors.txt").c_str(), false),
              0UL);
    Error collector;
    collector.SetErrorStringList(&table);
    EXPECT_STREQ(collector.FindErrorString(0x0000A105), "Receive failed");
    collector.AddError(0x3040A105, nullptr);

    collector.Cleanup();
    EXPECT_EQ(collector.FindErrorString(0x0000A105), nullptr);
    EXPECT_EQ(collector.GetErrorCount(), 0UL);
    // The table is not owned by the collector: Cleanup forgets the pointer, and the table keeps
    // its entries.
    EXPECT_STREQ(table.FindErrorString(0x0000A105), "Receive failed");
}

class ErrorLogTest : public TempDir {
protected:
    // A method and not a field, because dir gets its value only in SetUp, after the fixture is
    // constructed.
    std::string LogPath() const { return dir + "/error.log"; }
    Error collector;
};

// Each record is appended by its own open, write and close, so the log can
// be removed between two errors.
TEST_F(ErrorLogTest, AppendsOneReportPerRecord) {
    collector.EnableErrorLogging(LogPath().c_str());
    ASSERT_TRUE(collector.AddError(0x3040A105, "first"));
    EXPECT_FALSE(collector.LogFileOpen());
    ASSERT_TRUE(collector.AddError(0x3050A108, "second"));
    auto* second = static_cast<ErrorNode*>(collector.errors.head);
    auto* first = static_cast<ErrorNode*>(second->next);
    // The log grows in order of time, so the first record comes first here although the list holds
    // it last.
    EXPECT_EQ(Slurp(LogPath()),
              Report(collector, *first) + "\n" + Report(collector, *second) + "\n");

    // The next error creates the file again, and it then holds the third report alone. The records
    // in memory are not affected.
    std::filesystem::remove(LogPath());
    ASSERT_TRUE(collector.AddError(0x3030A107, "third"));
    EXPECT_EQ(Slurp(LogPath()),
              Report(collector, *static_cast<ErrorNode*>(collector.errors.head)) + "\n");
    EXPECT_EQ(collector.GetErrorCount(), 3UL);
}

// Disabling affects only the file: the error is still recorded and AddError still returns true.
TEST_F(ErrorLogTest, NothingIsLoggedWhileDisabled) {
    ErrorNode record(0x3040A105, "first");
    EXPECT_FALSE(collector.LogError(&record));

    collector.EnableErrorLogging(LogPath().c_str());
    collector.DisableErrorLogging();
    ASSERT_TRUE(collector.AddError(0x3040A105, "first"));
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(collector.GetErrorCount(), 1UL);
}

// The parent folder does not exist, so opening the log fails. LogError then records that failure
// with logging turned off for it, which stops the failure from causing another one. It is added
// after the original and so stands in front of it.
TEST_F(ErrorLogTest, UnwritableLogIsRecordedOnce) {
    const std::string path = dir + "/missing/error.log";
    collector.EnableErrorLogging(path.c_str());
    EXPECT_TRUE(collector.AddError(0x3040A105, "first"));

    ASSERT_EQ(collector.GetErrorCount(), 2UL);
    auto* failure = static_cast<ErrorNode*>(collector.errors.head);
    auto* original = static_cast<ErrorNode*>(failure->next);
    EXPECT_EQ(failure->code, 0x20109105UL);
    EXPECT_EQ(failure->message.GetString(), path);
    EXPECT_EQ(original->code, 0x3040A105UL);
    // A direct call fails in the same way and adds one more failure record, which brings the count
    // to 3.
    EXPECT_FALSE(collector.LogError(original));
    EXPECT_EQ(collector.GetErrorCount(), 3UL);
}

TEST_F(ErrorLogTest, LongReportIsLoggedCut) {
    collector.EnableErrorLogging(LogPath().c_str());
    ASSERT_TRUE(collector.AddError(0x3040A105, std::string(10000, 'x').c_str()));
    std::string logged = Slurp(LogPath());
    EXPECT_EQ(logged, Report(collector, *static_cast<ErrorNode*>(collector.errors.head)) + "\n");
    // At most 511 bytes of report plus the line feed LogError adds.
    EXPECT_LE(logged.size(), 512u);
}

// A message handler is a plain function pointer and cannot carry state, so what it receives is
// kept in globals.
std::string shownTitle;
std::string shownText;

// The texts are copied because the report behind the pointer is a local of ShowErrors and is gone
// once that returns.
void Capture(const char* title, const char* text) {
    shownTitle = title;
    shownText = text;
}

TEST(ErrorTest, ShowErrorsHandsReportToHandler) {
    Error collector;
    collector.SetModuleName("Socket");
    collector.AddError(0x3040A105, "first");
    String expected;
    // Taken without clearing, so that ShowErrors finds the same record.
    collector.GetErrors(expected, false);

    Error::MessageHandler previous = Error::SetMessageHandler(&Capture);
    collector.ShowErrors(true);
    Error::SetMessageHandler(previous);

    EXPECT_EQ(shownTitle, "Socket");
    EXPECT_EQ(shownText, expected.GetString());
    EXPECT_EQ(collector.GetErrorCount(), 0UL);

    // Null puts the stderr default in place and returns the handler it replaced, here the one
    // restored above.
    EXPECT_EQ(Error::SetMessageHandler(nullptr), previous);
    ::testing::internal::CaptureStderr();
    // The earlier call cleared the records, so this one reports "No Errors".
    collector.ShowErrors(false);
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Socket"), std::string::npos);
    EXPECT_NE(written.find("No Errors"), std::string::npos);
}

} // namespace
