// Packed stores: exact sizes, reuse of freed blocks, the cap, and the texts and records kept in
// them.
#include "core/List.h"
#include "core/PackedStore.h"
#include "core/RecordStore.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

// Exercises the packed stores directly and through the strings and records that keep their bytes
// in them. Most checks compare InUse before and after an operation, and Holds tells whether a
// pointer lies in a store. The stores for texts and records are shared by the process, so tests on
// them measure against a starting figure instead of zero. The macro goes first in a test, because
// GTEST_SKIP returns from the function it stands in.
#define NEEDS_STORES()                                                                             \
    if (!PackedStore::Enabled()) GTEST_SKIP() << "stores are off under AddressSanitizer"

TEST(PackedStore, BlocksTakeTheirSizeRoundedToTheStep) {
    NEEDS_STORES();
    struct Case {
        size_t step;
        size_t asked;
        size_t taken;
    };
    // Sizes round up to the step, and no block is smaller than 4 bytes: with step 8, 73 becomes
    // 80; with step 1, 3 becomes 4 but 17 stays 17.
    const Case cases[] = {{1, 1, 4}, {1, 3, 4}, {1, 4, 4},   {1, 17, 17}, {1, 255, 255},
                          {8, 1, 8}, {8, 8, 8}, {8, 72, 72}, {8, 73, 80}, {8, 152, 152}};
    for (const Case& c : cases) {
        PackedStore store(1 << 20, c.step, 256);
        char* a = static_cast<char*>(store.Allocate(c.asked));
        char* b = static_cast<char*>(store.Allocate(c.asked));
        ASSERT_TRUE(a && b);
        // In a fresh store the second block directly follows the first, so the distance between
        // them is the size really taken.
        EXPECT_EQ(static_cast<size_t>(b - a), c.taken) << c.step << " " << c.asked;
        EXPECT_EQ(store.InUse(), 2 * c.taken);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % c.step, 0u);
        EXPECT_TRUE(store.Holds(a));
        // Free is given the size that was asked for, not the rounded one, and still takes back the
        // whole block.
        store.Free(a, c.asked);
        store.Free(b, c.asked);
        EXPECT_EQ(store.InUse(), 0u);
    }
}

TEST(PackedStore, RefusesWhatItCannotServe) {
    NEEDS_STORES();
    PackedStore store(1 << 20, 8, 256);
    EXPECT_EQ(store.Allocate(0), nullptr);
    EXPECT_EQ(store.Allocate(257), nullptr);
    int local = 0;
    EXPECT_FALSE(store.Holds(&local));
    EXPECT_FALSE(store.Holds(nullptr));

    // Full: nothing more until a block of that size is freed.
    std::vector<void*> blocks;
    // 1 << 20 bytes hold exactly 4096 blocks of 256, so the store fills up without a remainder.
    while (void* block = store.Allocate(256))
        blocks.push_back(block);
    EXPECT_EQ(blocks.size(), (1u << 20) / 256);
    EXPECT_EQ(store.Allocate(8), nullptr);
    store.Free(blocks.back(), 256);
    // The freed block is not cut up for a smaller request; it waits for one of its own size and
    // then comes back at the same address.
    EXPECT_EQ(store.Allocate(8), nullptr);
    EXPECT_EQ(store.Allocate(256), blocks.back());
}

// Blocks of mixed sizes, freed and handed out again in random order, never overlap: each keeps
// the pattern written into it.
TEST(PackedStore, ReusedBlocksNeverOverlapLiveOnes) {
    NEEDS_STORES();
    // At most 20000 blocks of 64 bytes, 1280000 in all, are ever asked for. That fits in 4 << 20
    // even without reuse, so an allocation here has no reason to fail.
    PackedStore store(4 << 20, 1, 64);
    std::mt19937 random(11);
    // Live blocks by address, each with its size and the letter it was filled with.
    std::map<char*, std::pair<size_t, char>> live;
    auto check = [&] {
        for (const auto& [block, what] : live)
            for (size_t i = 0; i < what.first; ++i)
                ASSERT_EQ(block[i], what.second) << "block of " << what.first;
    };
    for (int round = 0; round < 20000; ++round) {
        if (!live.empty() && random() % 3 == 0) {
            auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
            store.Free(it->first, it->second.first);
            live.erase(it);
            continue;
        }
        const size_t size = 1 + random() % 64;
        char* block = static_cast<char*>(store.Allocate(size));
        ASSERT_NE(block, nullptr);
        // A block that is still live must not be handed out again.
        ASSERT_EQ(live.count(block), 0u);
        const char fill = static_cast<char>('a' + round % 26);
        std::memset(block, fill, size);
        live[block] = {size, fill};
        // Going through all live blocks is slow, so it happens only now and then, and once more
        // after the loop.
        if (round % 2000 == 0) check();
    }
    check();
    size_t expected = 0;
    for (const auto& [block, what] : live)
        expected += std::max<size_t>(what.first, 4);
    EXPECT_EQ(store.InUse(), expected);
}

TEST(PackedStore, ThreadsShareAStore) {
    NEEDS_STORES();
    // Four threads asking 5000 times for at most 128 bytes need no more than 2560000 bytes, well
    // within 8 << 20.
    PackedStore store(8 << 20, 8, 128);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            std::vector<char*> mine;
            for (int i = 0; i < 5000; ++i) {
                auto* block = static_cast<char*>(store.Allocate(8 + 8 * (i % 16)));
                ASSERT_NE(block, nullptr);
                // Each block carries its thread's number. Were one handed to two threads, the
                // first would later read the other's number.
                block[0] = static_cast<char>(t);
                mine.push_back(block);
                if (i % 3 == 0) {
                    const size_t at = mine.size() / 2;
                    ASSERT_EQ(mine[at][0], static_cast<char>(t));
                    store.Free(mine[at], 8);
                    mine.erase(mine.begin() + static_cast<long>(at));
                }
            }
            for (char* block : mine)
                ASSERT_EQ(block[0], static_cast<char>(t));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

TEST(PackedTexts, KeptTextsAreOwnedAgainWhenChangedOrCopied) {
    NEEDS_STORES();
    PackedStore& texts = PackedTexts();
    const size_t before = texts.InUse();
    {
        String kept;
        kept.SetPacked("s12/p3456.html");
        EXPECT_TRUE(texts.Holds(kept.GetString()));
        // Fourteen characters and the NUL, with no rounding.
        EXPECT_EQ(texts.InUse(), before + 15);

        String copy = kept;
        EXPECT_FALSE(texts.Holds(copy.GetString()));
        copy.SetAt(0, 'S');
        EXPECT_STREQ(kept.GetString(), "s12/p3456.html");

        // Written in place: the text moves to a buffer of its own and its block is let go.
        kept.SetAt(0, 'x');
        EXPECT_STREQ(kept.GetString(), "x12/p3456.html");
        EXPECT_FALSE(texts.Holds(kept.GetString()));
        EXPECT_EQ(texts.InUse(), before);

        // The text ends at its first NUL, so "ab" and its terminator need 3 bytes and take the
        // smallest block, 4. An empty text, set next, takes none.
        kept.SetPacked(std::string_view("ab\0cd", 5));
        EXPECT_STREQ(kept.GetString(), "ab");
        EXPECT_EQ(texts.InUse(), before + 4);
        kept.SetPacked("");
        EXPECT_STREQ(kept.GetString(), "");
        EXPECT_EQ(texts.InUse(), before);

        // Beyond the largest block, as any other text.
        const std::string longText(5000, 'q');
        kept.SetPacked(longText);
        EXPECT_EQ(kept.GetString(), longText);
        EXPECT_EQ(texts.InUse(), before);

        kept.SetPacked("kept to the end");
        // A move passes the block on without copying, so the text stays in the store until moved
        // is destroyed at the end of the scope.
        String moved = std::move(kept);
        EXPECT_TRUE(texts.Holds(moved.GetString()));
    }
    EXPECT_EQ(texts.InUse(), before);
}

struct SmallRecord : NamedNode {
    ORV_PACKED_RECORD
    using NamedNode::NamedNode;
    long number = 0;
};

// Takes over the allocation operators from its base without repeating the macro. The extra array
// makes its size differ, so a free with the base's size would show in InUse.
struct LargerRecord : SmallRecord {
    using SmallRecord::SmallRecord;
    char more[40] = {};
};

// Records freed through their base free the size they were made with.
TEST(PackedRecords, RecordsAndTheirNamesReturnToTheStores) {
    NEEDS_STORES();
    const size_t records = PackedRecords().InUse();
    const size_t texts = PackedTexts().InUse();
    {
        List list;
        // The list deletes its nodes as Node pointers. The virtual destructor is what supplies the
        // real size of each record to the store.
        list.AddTail(new SmallRecord("http://example.com/a"));
        list.AddTail(new LargerRecord("http://example.com/b"));
        EXPECT_TRUE(PackedRecords().Holds(list.head));
        EXPECT_EQ(PackedRecords().InUse(), records + sizeof(SmallRecord) + sizeof(LargerRecord));
        // Each name has 20 characters and a NUL, and it lies in the text store, apart from its
        // record.
        EXPECT_EQ(PackedTexts().InUse(), texts + 2 * 21);
    }
    EXPECT_EQ(PackedRecords().InUse(), records);
    EXPECT_EQ(PackedTexts().InUse(), texts);
}

TEST(PackedRecords, BytesBlocksAndNullAreTakenBack) {
    NEEDS_STORES();
    const size_t before = PackedTexts().InUse();
    // 46 is no multiple of 4 or 8, so any rounding would show in the next check.
    char* bytes = NewRecordBytes(46);
    std::memset(bytes, 1, 46);
    EXPECT_EQ(PackedTexts().InUse(), before + 46);
    DeleteRecordBytes(bytes, 46);
    DeleteRecordBytes(nullptr, 0);
    EXPECT_EQ(PackedTexts().InUse(), before);
    // Too large for the store, so the bytes come from elsewhere; they are given back through the
    // same call, again with their size.
    char* large = NewRecordBytes(100000);
    EXPECT_FALSE(PackedTexts().Holds(large));
    DeleteRecordBytes(large, 100000);
}

} // namespace
