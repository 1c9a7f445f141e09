// ErrorStringList: the message table read from an error file, in file order.
#include "error/ErrorStringList.h"

#include "core/File.h"
#include "error/ErrorString.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The code begins the line as the C format "%lx" reads it: optional blanks,
// an optional 0x, hexadecimal digits.
bool ParseCode(const char* line, unsigned long& code) {
    char* end = nullptr;
    code = std::strtoul(line, &end, 16);
    return end != line;
}

// The code is written as eight digits and one separator, so the text starts
// at a fixed place whatever the digits said.
const char* TextOf(const char* line) {
    return std::strlen(line) >= 10 ? line + 9 : "";
}

const ErrorString* FindEntry(const List& list, unsigned long code) {
    for (const Node* node = list.head; node != nullptr; node = node->next) {
        auto* entry = static_cast<const ErrorString*>(node);
        if (entry->code == code) return entry;
    }
    return nullptr;
}

} // namespace

ErrorStringList::~ErrorStringList() = default;

unsigned long ErrorStringList::LoadErrorFile(const char* fileName, bool append) {
    if (fileName == nullptr) return kErrNullFileName;
    if (!append) FreeErrorStrings();

    File file;
    if (!file.Open(fileName, File::kRead, File::kShareNone, false)) return kErrOpenFailed;

    char line[kLineSize + 1];
    char rest[kLineSize + 1];
    for (;;) {
        if (!file.GetLine(line, kLineSize, true)) return kErrReadFailed;
        // The last piece read before the end has no line end and is not an entry.
        if (file.IsEOF()) return 0;

        // A full buffer means the line end is still unread. The rest of such a
        // line is dropped: read on its own it could pass for an entry.
        if (static_cast<long>(std::strlen(line)) == kLineSize) {
            bool restEmpty = true;
            do {
                if (!file.GetLine(rest, kLineSize, true)) return kErrReadFailed;
                if (file.IsEOF()) return 0;
                if (rest[0] != '\0') restEmpty = false;
            } while (static_cast<long>(std::strlen(rest)) == kLineSize);
            // The cut fell between a carriage return and its line feed.
            if (restEmpty && line[kLineSize - 1] == '\r') line[kLineSize - 1] = '\0';
        }

        if (line[0] == '\0' || line[0] == '/') continue;
        unsigned long code = 0;
        if (!ParseCode(line, code)) continue;
        if (FindEntry(*this, code) != nullptr) continue; // the first definition wins

        auto* entry = new (std::nothrow) ErrorString(code, TextOf(line));
        if (entry == nullptr) return kErrNoMemory;
        AddTail(entry);
    }
}

const char* ErrorStringList::FindErrorString(unsigned long code) const {
    const ErrorString* entry = FindEntry(*this, code);
    return entry != nullptr ? entry->text.GetString() : nullptr;
}

void ErrorStringList::FreeErrorStrings() {
    Empty();
}
