// String: every change allocates a fresh buffer of exactly length + 1 bytes.
#include "core/String.h"

#include "core/Ascii.h"
#include "core/PackedStore.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

namespace {

// Every empty string shares this one, so the many empty fields of the
// records cost no allocation; it is never written (length 0) and never freed.
char kEmpty[1] = {0};

// The shared texts lie in one reserved range, so telling a shared buffer from an owned one
// is one subtraction and one comparison. Pages are only touched as texts are added. The start
// is the one value a reader needs, so no thread can see half of the range.
// A day's dates take about 2 MB; the cap bounds what texts from a hostile peer could take.
constexpr size_t kSharedBytes = size_t{8} << 20;
static_assert(kSharedBytes <= size_t{1} << 24, "a shared text's place fits in three bytes");
std::atomic<uintptr_t> sharedStart{0};

bool IsShared(const char* text) {
    const uintptr_t start = sharedStart.load(std::memory_order_acquire);
    return start != 0 && reinterpret_cast<uintptr_t>(text) - start < kSharedBytes;
}

struct SharedTexts {
    std::mutex lock;
    char* next = nullptr;
    char* end = nullptr;
    std::unordered_set<std::string_view> texts;

    SharedTexts() {
        void* range = mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) return;
        next = static_cast<char*>(range);
        end = next + kSharedBytes;
        sharedStart.store(reinterpret_cast<uintptr_t>(next), std::memory_order_release);
    }

    // The shared copy of text, or null when the range is full or missing.
    const char* Find(std::string_view text) {
        std::lock_guard guard(lock);
        if (auto found = texts.find(text); found != texts.end()) return found->data();
        if (static_cast<size_t>(end - next) <= text.size()) return nullptr;
        char* copy = next;
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = 0;
        next += text.size() + 1;
        texts.emplace(copy, text.size());
        return copy;
    }
};

SharedTexts& Shared() {
    // Never destroyed: strings in static records may refer to it until the very end.
    static SharedTexts* texts = new SharedTexts;
    return *texts;
}

// Texts that records keep for their whole life (names, URLs, titles) are packed without the
// general allocator's rounding (PackedTexts). A packed text is never written, so its length
// still tells its block's size.
void Release(char* buffer) {
    if (buffer == kEmpty || IsShared(buffer)) return;
    if (PackedStore& packed = PackedTexts(); packed.Holds(buffer))
        packed.Free(buffer, std::strlen(buffer) + 1);
    else
        std::free(buffer);
}

char* CopyOwned(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// A shared text stays shared: copying it is taking another reference to the process's copy.
char* CopyOf(const char* text, size_t length) {
    if (length == 0) return kEmpty;
    if (IsShared(text) && text[length] == 0) return const_cast<char*>(text);
    return CopyOwned(text, length);
}

// Comparisons treat a missing buffer or argument as the empty text rather than crash.
const char* Text(const char* text) {
    return text ? text : "";
}

} // namespace

String::String() : buffer(kEmpty) {}

String::String(const char* text) : buffer(text ? CopyOf(text, std::strlen(text)) : nullptr) {}

String::String(const String& other)
    : buffer(other.buffer ? CopyOf(other.buffer, std::strlen(other.buffer)) : nullptr) {}

String::String(String&& other) noexcept : buffer(other.buffer) {
    other.buffer = nullptr;
}

String::~String() {
    Release(buffer);
}

bool String::SetString(const char* text) {
    if (!text) return false;
    if (text == buffer) return true;
    char* copy = CopyOf(text, std::strlen(text));
    Release(buffer);
    buffer = copy;
    return copy != nullptr;
}

bool String::SetString(const char* text, size_t length) {
    if (!text) return false;
    char* copy = CopyOf(text, length);
    Release(buffer);
    buffer = copy;
    return copy != nullptr;
}

bool String::SetShared(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const char* shared = text.empty() ? kEmpty : Shared().Find(text);
    if (!shared) return SetString(text.data(), text.size());
    if (shared != buffer) {
        Release(buffer);
        buffer = const_cast<char*>(shared);
    }
    return true;
}

long ShareText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return -1;
    const char* shared = Shared().Find(text);
    if (!shared) return -1;
    return static_cast<long>(reinterpret_cast<uintptr_t>(shared) -
                             sharedStart.load(std::memory_order_acquire));
}

bool String::SetPacked(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return SetString("", 0);
    char* copy = static_cast<char*>(PackedTexts().Allocate(text.size() + 1));
    if (!copy) return SetString(text.data(), text.size());
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    Release(buffer);
    buffer = copy;
    return true;
}

const char* SharedTextAt(uint32_t place) {
    return reinterpret_cast<const char*>(sharedStart.load(std::memory_order_acquire) + place);
}

void String::OwnBuffer() {
    if (!buffer || buffer == kEmpty) return;
    if (IsShared(buffer)) {
        buffer = CopyOwned(buffer, std::strlen(buffer));
    } else if (PackedTexts().Holds(buffer)) {
        char* own = CopyOwned(buffer, std::strlen(buffer));
        Release(buffer);
        buffer = own;
    }
}

void String::FreeString() {
    Release(buffer);
    buffer = nullptr;
}

long String::GetLength() const {
    return buffer ? static_cast<long>(std::strlen(buffer)) : 0;
}

int String::CompareString(const char* other) const {
    return AsciiCompareNoCase(Text(buffer), Text(other));
}
int String::CompareString(const String& other) const {
    return CompareString(other.buffer);
}

bool String::operator==(const char* other) const {
    return ByteCompare(Text(buffer), Text(other)) == 0;
}
bool String::operator==(const String& other) const {
    return *this == other.buffer;
}
bool String::operator<(const char* other) const {
    return ByteCompare(Text(buffer), Text(other)) < 0;
}
bool String::operator<(const String& other) const {
    return *this < other.buffer;
}
bool String::operator>(const char* other) const {
    return ByteCompare(Text(buffer), Text(other)) > 0;
}
bool String::operator>(const String& other) const {
    return *this > other.buffer;
}

String& String::operator=(const char* text) {
    SetString(text);
    return *this;
}

String& String::operator=(const String& other) {
    if (this != &other) SetString(other.buffer);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        Release(buffer);
        buffer = other.buffer;
        other.buffer = nullptr;
    }
    return *this;
}

String& String::operator+=(const char* text) {
    if (!text) return *this;
    size_t own = buffer ? std::strlen(buffer) : 0;
    size_t add = std::strlen(text);
    char* joined = static_cast<char*>(std::malloc(own + add + 1));
    if (!joined) return *this;
    if (own) std::memcpy(joined, buffer, own);
    std::memcpy(joined + own, text, add);
    joined[own + add] = 0;
    Release(buffer);
    buffer = joined;
    return *this;
}

String& String::operator+=(const String& other) {
    if (&other == this) {
        String copy(other);
        return *this += copy.buffer;
    }
    return *this += other.buffer;
}

int String::Find(const char* pattern) const {
    return Find(pattern, 0);
}

int String::Find(const char* pattern, long start) const {
    long length = GetLength();
    if (!pattern || length == 0 || start < 0 || start >= length) return -1;
    long patternLength = static_cast<long>(std::strlen(pattern));
    if (length - start < patternLength) return -1;
    for (long p = start; p < length && p + patternLength <= length; ++p) {
        if (std::memcmp(buffer + p, pattern, patternLength) == 0) return static_cast<int>(p);
    }
    return -1;
}

void String::SubString(String& destination, long start, long count) const {
    long length = GetLength();
    if (start < 0) start = 0;
    // A start beyond the end is a caller's error; clamping keeps it harmless.
    if (start > length) start = length;
    if (count == -1) count = length - start;
    if (count <= 0) {
        destination.SetString("");
        return;
    }
    char* piece = static_cast<char*>(std::calloc(count + 1, 1));
    if (!piece) return;
    if (buffer) std::strncpy(piece, buffer + start, count);
    Release(destination.buffer);
    destination.buffer = piece;
}

String String::Mid(long start, long count) const {
    String result;
    SubString(result, start, count);
    return result;
}

// Yields n - 1 bytes: the file readers compare Left(11) with the ten bytes of
// "<FileType " and depend on it.
String String::Left(long n) const {
    String result;
    SubString(result, 0, n - 1);
    return result;
}

String String::Right(long n) const {
    String result;
    SubString(result, GetLength() - n, n);
    return result;
}

String String::SpanExcluding(const char* set) const {
    if (!buffer || !set) return String();
    return String(buffer + std::strspn(buffer, set));
}

void String::TrimLeft() {
    if (!buffer) return;
    String rest = SpanExcluding(" \t");
    SetString(rest.buffer);
}

void String::TrimRight() {
    if (!buffer) return;
    OwnBuffer();
    for (long i = GetLength() - 1; i >= 0 && (buffer[i] == ' ' || buffer[i] == '\t'); --i) {
        buffer[i] = 0;
    }
}

char String::GetAt(long index) const {
    if (index < 0 || index >= GetLength()) return static_cast<char>(-1);
    return buffer[index];
}

void String::SetAt(long index, char byte) {
    if (index < 0 || index >= GetLength()) return;
    OwnBuffer();
    buffer[index] = byte;
}
