// FileSizeLimit: runs a piece of a test in a child process whose files cannot grow past a limit,
// which makes write() fail as it does on a full disk, without needing a small file system.
#pragma once

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// True when body returned true in the child. Past the limit a write fails with EFBIG; the signal
// that would end the process instead is ignored.
template <class Body> bool RunWithFileSizeLimit(rlim_t limit, Body body) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace test_support
