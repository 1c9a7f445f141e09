// NewRecord and DeleteRecord: where the records a crawl makes by the hundred thousand live.
#pragma once

#include "ORVCoreExport.h"

#include <cstddef>

// A record class routes its operator new and delete here (see ORV_PACKED_RECORD): its records
// are packed by eight bytes instead of rounded up to the general allocator's sizes, or come
// from the general allocator when the packed store cannot serve. size is the record's own, as
// the sized operator delete is given it.
ORVCORE_API void* NewRecord(size_t size);
ORVCORE_API void DeleteRecord(void* record, size_t size);

// Blocks of bytes a record keeps for its life (an encoded header list and the like), packed to
// the byte like the texts of String::SetPacked. DeleteRecordBytes takes null, and otherwise a
// block from NewRecordBytes with the size it was asked for.
ORVCORE_API char* NewRecordBytes(size_t size);
ORVCORE_API void DeleteRecordBytes(char* bytes, size_t size);

// In a record class's body. A record may need no more than a pointer's alignment.
#define ORV_PACKED_RECORD                                                                          \
    static void* operator new(size_t size) {                                                       \
        return NewRecord(size);                                                                    \
    }                                                                                              \
    static void operator delete(void* record, size_t size) {                                       \
        DeleteRecord(record, size);                                                                \
    }
