// TestServer: starts testserver.py for the lifetime of a test object and tells its port.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// Usage: TestServer server(LINKMOOR_TEST_SERVER, {"--root", dir});
//        if (!server.Ok()) ...; server.Url("/a.html").
class TestServer {
public:
    explicit TestServer(const std::string& script, const std::vector<std::string>& arguments = {}) {
        // A proxy configured in the environment must not take loopback requests.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> words = {"python3", script};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execvp("python3", argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        port = ReadPort(fds[0]);
        close(fds[0]);
    }

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    ~TestServer() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }

    bool Ok() const { return port > 0; }
    int Port() const { return port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string Url(const std::string& path) const { return Base() + path; }

private:
    // Reads "PORT <n>\n", giving up after ten seconds.
    static int ReadPort(int fd) {
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return 0;
            char buffer[64];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return 0;
            line.append(buffer, static_cast<size_t>(n));
        }
        if (line.compare(0, 5, "PORT ") != 0) return 0;
        return std::atoi(line.c_str() + 5);
    }

    pid_t pid = -1;
    int port = 0;
};
