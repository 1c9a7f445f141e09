// ReplacingFile: a file written under a temporary name beside its target and renamed over it once
// whole, so a failed write never leaves a partial file under the real name.
#pragma once

#include "ORVCoreExport.h"

#include <cstddef>
#include <string>

// Creates a new, empty file in the folder of target, named ".part-PID-N", with the mode a plain
// save would give it; the leading dot keeps it out of listings and the internal server refuses
// to serve it. Returns its descriptor and sets path, or -1.
ORVCORE_API int CreateTemporaryBeside(const std::string& target, std::string& path);

// Writes all of data to fd, through short writes and interruptions; false when a write fails.
ORVCORE_API bool WriteWhole(int fd, const char* data, size_t size);

class ORVCORE_API ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes a temporary file that was never committed.
    ~ReplacingFile();

    // False when the temporary file cannot be made; target is left alone.
    bool Open(const std::string& target);
    // False once any write has failed; later writes are skipped. Short pieces are gathered
    // and written together, so a failure may show only in a later write or in Commit.
    bool Write(const char* data, long length);
    // Closes the temporary file and renames it over the target. On any failure, now or in an
    // earlier write, the temporary file is removed and the target keeps its older content.
    bool Commit();
    // Gives up: the temporary file is removed, the target untouched.
    void Abandon();

    const std::string& TemporaryPath() const { return temporary; }

private:
    // A page rewritten link by link arrives in many short pieces: one system call each would
    // cost more than the copy. A piece this long is written as it comes, after what was
    // gathered before it.
    static constexpr size_t kShortPiece = 4096;
    static constexpr size_t kGatherBytes = 64 * 1024;
    void Flush();
    std::string pending;
    std::string target;
    std::string temporary;
    int handle = -1;
    bool failed = false;
};

// The whole of data as the new content of target, through a ReplacingFile.
ORVCORE_API bool ReplaceFileContent(const std::string& target, const char* data, long length);
