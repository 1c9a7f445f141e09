// ReplacingFile: a write that fails part-way leaves the older file whole and nothing beside it.
#include "core/ReplacingFile.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/linkmoor-replace-XXXXXX";
        dir = mkdtemp(pattern);
        target = dir + "/page.htm";
        std::ofstream(target, std::ios::binary) << "older copy";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Content() const {
        std::ifstream in(target, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string dir;
    std::string target;
};

TEST_F(ReplacingFileTest, CommitReplacesWhole) {
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), fs::path(dir));
    EXPECT_TRUE(file.Write("new ", 4));
    EXPECT_EQ(Content(), "older copy") << "the real name changes only on commit";
    EXPECT_TRUE(file.Write("copy", 4));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Content(), "new copy");
    EXPECT_EQ(Names(), std::set<std::string>{"page.htm"});
}

// The disk fills part-way through: write() fails with EFBIG after 1000 bytes.
TEST_F(ReplacingFileTest, FailedWriteKeepsOlderCopy) {
    const std::string big(5000, 'n');
    EXPECT_FALSE(test_support::RunWithFileSizeLimit(
        1000, [&] { return ReplaceFileContent(target, big.data(), long(big.size())); }));
    EXPECT_EQ(Content(), "older copy");
    EXPECT_EQ(Names(), std::set<std::string>{"page.htm"});
    // The limit is what failed: the same write goes through without it.
    EXPECT_TRUE(test_support::RunWithFileSizeLimit(
        10000, [&] { return ReplaceFileContent(target, big.data(), long(big.size())); }));
    EXPECT_EQ(Content(), big);
}

// A rewritten page arrives as many short pieces between longer ones; whatever way they are
// gathered, the file holds them all in order, and a failure among gathered pieces still fails
// the commit.
TEST_F(ReplacingFileTest, PiecesOfEverySizeKeepTheirOrder) {
    const size_t sizes[] = {10, 5000, 3, 70000, 1, 4095, 4096, 0, 65535, 2, 200000, 7};
    std::string expected;
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    char mark = 'a';
    for (size_t size : sizes) {
        const std::string piece(size, mark++);
        expected += piece;
        EXPECT_TRUE(file.Write(piece.data(), long(piece.size())));
    }
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Content(), expected);

    const std::string shortPiece(50, 's');
    EXPECT_FALSE(test_support::RunWithFileSizeLimit(1000, [&] {
        ReplacingFile limited;
        if (!limited.Open(target)) return true;
        for (int i = 0; i < 100; ++i)
            limited.Write(shortPiece.data(), long(shortPiece.size()));
        return limited.Commit();
    }));
    EXPECT_EQ(Content(), expected);
    EXPECT_EQ(Names(), std::set<std::string>{"page.htm"});
}

TEST_F(ReplacingFileTest, AbandonedOrUnrenamableLeavesNothing) {
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        file.Write("half", 4);
    }
    EXPECT_EQ(Content(), "older copy");
    // A folder under the target's name cannot be replaced by a file.
    const std::string folder = dir + "/folder";
    fs::create_directory(folder);
    fs::create_directory(folder + "/inside");
    EXPECT_FALSE(ReplaceFileContent(folder, "x", 1));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Names(), (std::set<std::string>{"folder", "page.htm"}));
    EXPECT_FALSE(ReplaceFileContent(dir + "/missing/x.htm", "x", 1));
}

} // namespace
