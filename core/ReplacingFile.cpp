// ReplacingFile: temporary file beside the target, every write checked, rename into place.
#include "core/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The temporary file sits in the target's own folder so that the later rename stays within one
// file system. A target without a slash gives an empty dir, hence a name relative to the working
// directory.
int CreateTemporaryBeside(const std::string& target, std::string& path) {
    static std::atomic<unsigned long> counter{0};
    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = dir + ".part-" + std::to_string(static_cast<long>(getpid())) + "-" +
               std::to_string(counter.fetch_add(1));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try with the next counter value; any other
        // error returns -1 at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteWhole(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as failure, so the loop cannot spin without progress.
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

ReplacingFile::~ReplacingFile() {
    Abandon();
}

bool ReplacingFile::Open(const std::string& path) {
    Abandon();
    failed = false;
    target = path;
    handle = CreateTemporaryBeside(target, temporary);
    // Without a descriptor the name is not ours, and Abandon would unlink whatever stands there.
    if (handle < 0) temporary.clear();
    return handle >= 0;
}

bool ReplacingFile::Write(const char* data, long length) {
    if (handle < 0 || failed) return false;
    if (length <= 0) return true;
    const auto size = static_cast<size_t>(length);
    // Gathered bytes go out first to keep the order. With 65000 pending, a piece of 600 would make
    // 65600, over 65536, so it starts a new batch.
    if (size >= kShortPiece || pending.size() + size > kGatherBytes) Flush();
    if (size >= kShortPiece) {
        if (!failed && !WriteWhole(handle, data, size)) failed = true;
    } else {
        pending.append(data, size);
    }
    return !failed;
}

void ReplacingFile::Flush() {
    if (!failed && !pending.empty() && !WriteWhole(handle, pending.data(), pending.size()))
        failed = true;
    pending.clear();
}

bool ReplacingFile::Commit() {
    if (handle < 0) return false;
    Flush();
    // A full disk may only show when the last blocks are flushed on close.
    const bool closed = ::close(handle) == 0;
    // Reset even when close failed, so Abandon cannot close the descriptor twice.
    handle = -1;
    if (failed || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        Abandon();
        return false;
    }
    temporary.clear();
    return true;
}

void ReplacingFile::Abandon() {
    pending.clear();
    if (handle >= 0) ::close(handle);
    handle = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

bool ReplaceFileContent(const std::string& target, const char* data, long length) {
    ReplacingFile file;
    // When a step fails, the destructor of file removes the temporary.
    return file.Open(target) && file.Write(data, length) && file.Commit();
}
