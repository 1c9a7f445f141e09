// String: the owned, NUL-terminated byte string used by every library of the system.
#pragma once

#include "ORVCoreExport.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Lengths and positions count bytes. Several operations have deliberate quirks
// that callers rely on (Left of n yields n - 1 bytes); see String.cpp.
class ORVCORE_API String {
public:
    String();
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    bool SetString(const char* text);
    // The first length bytes of text, which may lie in this string's own buffer.
    bool SetString(const char* text, size_t length);
    // Refers to the process's one copy of text instead of a copy of its own, for texts many
    // records repeat (dates, media types). Such a copy lives as long as the process, so only
    // texts of few distinct values belong here. Copies of the string share it too; a change
    // to the string gives it its own buffer first.
    bool SetShared(std::string_view text);
    // Keeps a copy of text packed among the texts records hold for their whole life (names,
    // URLs, titles), without the general allocator's rounding up. For texts that are set once
    // and kept: a change to the string gives it its own buffer first, and copies of it get
    // buffers of their own.
    bool SetPacked(std::string_view text);
    void FreeString();
    const char* GetString() const { return buffer; }
    long GetLength() const;
    bool IsEmpty() const { return !buffer || !*buffer; }

    // The only case-insensitive operation; the operators compare bytes.
    int CompareString(const char* other) const;
    int CompareString(const String& other) const;

    bool operator==(const char* other) const;
    bool operator==(const String& other) const;
    bool operator<(const char* other) const;
    bool operator<(const String& other) const;
    bool operator>(const char* other) const;
    bool operator>(const String& other) const;

    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator+=(const char* text);
    String& operator+=(const String& other);

    int Find(const char* pattern) const;
    int Find(const char* pattern, long start) const;

    void SubString(String& destination, long start, long count) const;
    String Mid(long start, long count) const;
    String Left(long n) const;
    String Right(long n) const;
    String SpanExcluding(const char* set) const;
    void TrimLeft();
    void TrimRight();

    char GetAt(long index) const;
    void SetAt(long index, char byte);

private:
    // Before a change in place: a shared text is never written.
    void OwnBuffer();

    char* buffer;
};

// The process's one copy of text, as SetShared keeps it, named by where it lies in the shared
// range so a record can refer to it in fewer bytes than a pointer: below 1 << 24, or -1 when
// the range is full or text holds a NUL. SharedTextAt reads such a place back.
ORVCORE_API long ShareText(std::string_view text);
ORVCORE_API const char* SharedTextAt(uint32_t place);
