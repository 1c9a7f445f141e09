// InternalServer: the internal HTTP/1.0 server on 127.0.0.1 for local copies, documents and
// listings.
#include "InternalServer.h"

#include "socket/Socket.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
constexpr const char* kLoopback = "127.0.0.1";

void SetTimeouts(int handle, int milliseconds) {
    timeval limit{};
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void SetBlocking(int handle, bool blocking) {
    int flags = ::fcntl(handle, F_GETFL, 0);
    if (flags < 0) return;
    ::fcntl(handle, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

using Clock = std::chrono::steady_clock;

// A connection whose request is still arriving.
struct Pending {
    int handle;
    Clock::time_point deadline;
    std::string request;
};
} // namespace

InternalServer::InternalServer() = default;

InternalServer::~InternalServer() {
    Stop();
}

void InternalServer::SetDocRoot(const std::string& folder) {
    std::lock_guard<std::mutex> guard(lock);
    docRoot = folder;
}

void InternalServer::SetProject(const std::string& root, bool allowListings) {
    std::lock_guard<std::mutex> guard(lock);
    localRoot = root;
    projectOpen = true;
    allowDirListings = allowListings;
}

void InternalServer::SetContentTypes(ContentTypeLookup lookup) {
    std::lock_guard<std::mutex> guard(lock);
    contentTypes = std::move(lookup);
}

void InternalServer::ClearProject() {
    std::lock_guard<std::mutex> guard(lock);
    localRoot.clear();
    projectOpen = false;
    allowDirListings = false;
}

unsigned long InternalServer::Bind() {
    unsigned short candidate = port;
    for (;;) {
        auto socket = std::make_unique<Socket>();
        if (socket->InitService(candidate, kLoopback)) {
            // A browser opens many connections at once; a short backlog drops their SYNs and
            // each dropped one waits a second or more to try again.
            ::listen(socket->sock, SOMAXCONN);
            port = socket->port;
            listenSocket = std::move(socket);
            return 0;
        }
        ++candidate;
        // Wrapped past 65535 (or the system chose and still failed): give up.
        if (candidate == 0 || port == 0) {
            errorText = kNoPortText;
            return kErrNoPort;
        }
    }
}

void InternalServer::StartWorkers() {
    stopping = false;
    acceptEnded = false;
    acceptResult = 0;
    running = true;
    for (int i = 0; i < workerCount; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

unsigned long InternalServer::Start() {
    if (running) return 0;
    if (unsigned long failure = Bind()) return failure;
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    StartWorkers();
    listener = std::thread([this] { AcceptLoop(); });
    return 0;
}

unsigned long InternalServer::ServerMain() {
    if (unsigned long failure = Start()) return failure;
    unsigned long result;
    {
        std::unique_lock<std::mutex> guard(lock);
        queueChanged.wait(guard, [&] { return acceptEnded; });
        result = acceptResult;
    }
    // A failed accept ends the server here; after Stop its caller finishes it.
    if (!stopping) Stop();
    return result;
}

RequestContext InternalServer::MakeContext(int handle) {
    std::lock_guard<std::mutex> guard(lock);
    RequestContext context;
    context.handle = handle;
    context.port = port;
    context.localRoot = localRoot;
    context.projectOpen = projectOpen;
    context.allowDirListings = allowDirListings;
    context.docRoot = docRoot;
    context.contentTypes = contentTypes;
    return context;
}

// Reads every request in one loop, so a client that trickles its request in holds no worker
// and gains no time by each byte it sends: the request must arrive whole before its deadline.
// Only whole requests reach the workers.
unsigned long InternalServer::AcceptLoop() {
    // A full queue holds the acceptor back, so connections wait in the
    // listen backlog instead of growing threads or memory.
    const size_t maxQueued = static_cast<size_t>(workerCount) * 16;
    const auto requestTime = std::chrono::milliseconds(idleTimeoutMs);
    std::deque<Pending> pending;
    unsigned long result = 0;
    SetBlocking(listenSocket->sock, false);

    auto handOver = [&](Pending& connection) {
        SetBlocking(connection.handle, true);
        std::unique_lock<std::mutex> guard(lock);
        queueChanged.wait(guard, [&] { return stopping || queue.size() < maxQueued; });
        if (stopping) {
            ::close(connection.handle);
            return;
        }
        queue.emplace_back(connection.handle, std::move(connection.request));
        queueChanged.notify_all();
    };

    std::vector<pollfd> watched;
    while (!stopping) {
        watched.clear();
        watched.push_back({wakeFd, POLLIN, 0});
        watched.push_back({listenSocket->sock, POLLIN, 0});
        for (const Pending& connection : pending)
            watched.push_back({connection.handle, POLLIN, 0});
        Clock::time_point now = Clock::now();
        int wait = -1;
        if (!pending.empty()) {
            // Every request gets the same time from its accept, so the oldest is due first.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                pending.front().deadline - now);
            wait = static_cast<int>(std::max<long long>(0, left.count()) + 1);
        }
        if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR) {
            result = kErrAccept;
            break;
        }
        if (stopping) break;
        if (watched[1].revents & (POLLERR | POLLNVAL)) {
            result = kErrAccept;
            break;
        }

        // Requests that arrived, ended or ran out of time; what arrived by the deadline is
        // answered as it stands.
        now = Clock::now();
        std::deque<Pending> still;
        for (size_t i = 0; i < pending.size(); ++i) {
            Pending& connection = pending[i];
            const short events = watched[i + 2].revents;
            bool closed = false;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[2048];
                const size_t room =
                    std::min(sizeof buffer, kMaxRequest - connection.request.size());
                const ssize_t got = ::recv(connection.handle, buffer, room, 0);
                if (got > 0)
                    connection.request.append(buffer, static_cast<size_t>(got));
                else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    closed = true;
            }
            if (RequestComplete(connection.request) ||
                ((closed || now >= connection.deadline) && !connection.request.empty())) {
                handOver(connection);
            } else if (closed || now >= connection.deadline) {
                ::close(connection.handle);
            } else {
                still.push_back(std::move(connection));
            }
        }
        pending.swap(still);

        if (watched[1].revents & POLLIN) {
            for (;;) {
                int handle =
                    ::accept4(listenSocket->sock, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (handle < 0) break;
                SetTimeouts(handle, idleTimeoutMs);
                if (pending.size() >= kMaxPendingRequests) {
                    ::close(pending.front().handle);
                    pending.pop_front();
                }
                pending.push_back({handle, Clock::now() + requestTime, {}});
            }
        }
    }
    for (Pending& connection : pending)
        ::close(connection.handle);
    std::lock_guard<std::mutex> guard(lock);
    acceptResult = result;
    acceptEnded = true;
    queueChanged.notify_all();
    return result;
}

void InternalServer::WorkerLoop() {
    for (;;) {
        std::pair<int, std::string> next;
        {
            std::unique_lock<std::mutex> guard(lock);
            queueChanged.wait(guard, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            next = std::move(queue.front());
            queue.pop_front();
            active.insert(next.first);
            queueChanged.notify_all();
        }
        Serve(next.first, next.second);
    }
}

void InternalServer::Serve(int handle, const std::string& request) {
    RequestContext context = MakeContext(handle);
    AnswerRequest(context, request);
    // Forgotten before it is closed, so Stop never shuts down a reused number.
    {
        std::lock_guard<std::mutex> guard(lock);
        active.erase(handle);
    }
    ::close(handle);
}

void InternalServer::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!running) return;
        stopping = true;
        // Wakes the accept and every receive or send in progress.
        if (listenSocket) ::shutdown(listenSocket->sock, SHUT_RDWR);
        if (wakeFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
        }
        for (int handle : active)
            ::shutdown(handle, SHUT_RDWR);
        queueChanged.notify_all();
    }
    if (listener.joinable()) listener.join();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    std::lock_guard<std::mutex> guard(lock);
    for (auto& [handle, request] : queue)
        ::close(handle);
    queue.clear();
    listenSocket.reset();
    if (wakeFd >= 0) ::close(wakeFd);
    wakeFd = -1;
    running = false;
}
