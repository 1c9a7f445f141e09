// PackedStore: blocks of exact size from one reserved range, for the many small texts and records
// a crawl keeps for as long as its project is open.
#pragma once

#include "ORVCoreExport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The general allocator rounds a 17-byte text up to 32 bytes and an 88-byte record up to 96,
// which for a site of a hundred thousand files is a tenth of its memory. Here a block takes its
// size rounded to the store's step and nothing more. Freed blocks are kept on a list for their
// size and handed out again; the range itself is never given back. A block does not know its
// size: whoever frees it says how large it was, as it said when asking for it.
class ORVCORE_API PackedStore {
public:
    // reserve: the most the store may hold; step: sizes are rounded up to a multiple of it, and
    // a block is aligned to it when step is a power of two; largest: the biggest block served.
    PackedStore(size_t reserve, size_t step, size_t largest);
    PackedStore(const PackedStore&) = delete;
    PackedStore& operator=(const PackedStore&) = delete;
    ~PackedStore();

    // Null when size is zero or beyond largest, or when the range is full or could not be
    // reserved: the caller then uses the general allocator.
    void* Allocate(size_t size);
    // block came from Allocate(size) on this store.
    void Free(void* block, size_t size);
    // A block from the store, or from the general allocator (operator new) when the store
    // cannot serve; Delete takes either back, and null.
    void* New(size_t size);
    void Delete(void* block, size_t size);
    // Whether block lies in the store's range, so was handed out by it.
    bool Holds(const void* block) const {
        const uintptr_t at =
            reinterpret_cast<uintptr_t>(block) - start.load(std::memory_order_acquire);
        return at < reserved;
    }

    // Bytes handed out and not freed, with each block's rounding.
    size_t InUse() const;

    // Whether stores hand out blocks at all: under AddressSanitizer they do not, so that every
    // block is the general allocator's and gets its guards.
    static constexpr bool Enabled() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return false;
#else
        return true;
#endif
#else
        return true;
#endif
    }

private:
    size_t BlockSize(size_t size) const;

    // The start is the one value Holds reads without the lock, so it is set once, last.
    std::atomic<uintptr_t> start{0};
    size_t reserved = 0;
    const size_t step;
    const size_t largest;

    mutable std::mutex lock;
    size_t used = 0;      // bytes carved from the range so far
    size_t committed = 0; // bytes made writable so far
    size_t inUse = 0;
    // Per block size: the offset of the first free block plus one, 0 when none; each free block
    // holds the next one's the same way in its first four bytes.
    std::vector<uint32_t> freeHeads;
};

// The store of byte-packed texts and blocks that records keep (String::SetPacked,
// NewRecordBytes), and that of the records themselves (NewRecord). Never destroyed.
ORVCORE_API PackedStore& PackedTexts();
ORVCORE_API PackedStore& PackedRecords();
