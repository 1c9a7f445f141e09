// PackedStore: a bump range made writable a megabyte at a time, with one free list per size.
#include "core/PackedStore.h"
#include "core/RecordStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace {

// Reserving costs address space only; pages become writable, and count against the system's
// commit limit, as the store grows into them.
constexpr size_t kCommitStep = size_t{1} << 20;
// A free block holds its successor's place in four bytes, so no block is smaller and the range
// stays within what four bytes can name.
constexpr size_t kSmallestBlock = 4;
constexpr size_t kMostReserved = size_t{1} << 32;

} // namespace

PackedStore::PackedStore(size_t reserve, size_t blockStep, size_t largestBlock)
    : step(blockStep ? blockStep : 1), largest(largestBlock) {
    freeHeads.assign(BlockSize(largest) / step + 1, 0);
    if (!Enabled() || reserve == 0) return;
    reserve = std::min(reserve, kMostReserved - kCommitStep);
    reserve = (reserve + kCommitStep - 1) / kCommitStep * kCommitStep;
    void* range =
        mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;
    reserved = reserve;
    start.store(reinterpret_cast<uintptr_t>(range), std::memory_order_release);
}

PackedStore::~PackedStore() {
    const uintptr_t range = start.exchange(0);
    if (range) munmap(reinterpret_cast<void*>(range), reserved);
}

size_t PackedStore::BlockSize(size_t size) const {
    size = std::max(size, kSmallestBlock);
    return (size + step - 1) / step * step;
}

void* PackedStore::Allocate(size_t size) {
    if (size == 0 || size > largest) return nullptr;
    const uintptr_t base = start.load(std::memory_order_relaxed);
    if (!base) return nullptr;
    const size_t bytes = BlockSize(size);
    std::lock_guard guard(lock);
    uint32_t& head = freeHeads[bytes / step];
    char* block;
    if (head) {
        block = reinterpret_cast<char*>(base) + (head - 1);
        std::memcpy(&head, block, sizeof head);
    } else {
        if (reserved - used < bytes) return nullptr;
        while (used + bytes > committed) {
            if (mprotect(reinterpret_cast<char*>(base) + committed, kCommitStep,
                         PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            committed += kCommitStep;
        }
        block = reinterpret_cast<char*>(base) + used;
        used += bytes;
    }
    inUse += bytes;
    return block;
}

void PackedStore::Free(void* block, size_t size) {
    if (!block) return;
    const size_t bytes = BlockSize(size);
    std::lock_guard guard(lock);
    uint32_t& head = freeHeads[bytes / step];
    std::memcpy(block, &head, sizeof head);
    head = static_cast<uint32_t>(static_cast<char*>(block) -
                                 reinterpret_cast<char*>(start.load(std::memory_order_relaxed))) +
           1;
    inUse -= bytes;
}

namespace {

// The caps bound the stores' address space; past them records and texts are allocated as any
// other.
constexpr size_t kTextBytes = size_t{1} << 30;
constexpr size_t kLargestText = 1024;
constexpr size_t kRecordBytes = size_t{2} << 30;
constexpr size_t kLargestRecord = 256;
constexpr size_t kRecordAlign = alignof(void*);

} // namespace

PackedStore& PackedRecords() {
    // Never destroyed: records in static lists may be freed at the very end.
    static PackedStore* store = new PackedStore(kRecordBytes, kRecordAlign, kLargestRecord);
    return *store;
}

PackedStore& PackedTexts() {
    static PackedStore* store = new PackedStore(kTextBytes, 1, kLargestText);
    return *store;
}

void* PackedStore::New(size_t size) {
    if (void* block = Allocate(size)) return block;
    return ::operator new(size);
}

void PackedStore::Delete(void* block, size_t size) {
    if (!block) return;
    if (Holds(block))
        Free(block, size);
    else
        ::operator delete(block);
}

char* NewRecordBytes(size_t size) {
    return static_cast<char*>(PackedTexts().New(size));
}

void DeleteRecordBytes(char* bytes, size_t size) {
    PackedTexts().Delete(bytes, size);
}

void* NewRecord(size_t size) {
    return PackedRecords().New(size);
}

void DeleteRecord(void* record, size_t size) {
    PackedRecords().Delete(record, size);
}

size_t PackedStore::InUse() const {
    std::lock_guard guard(lock);
    return inUse;
}
