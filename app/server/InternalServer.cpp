// InternalServer: the internal HTTP/1.0 server on 127.0.0.1 for local copies, documents and
// listings.
#include "InternalServer.h"
#include "ServerReply.h"

#include "socket/Socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr const char* kLoopback = "127.0.0.1";

using Clock = std::chrono::steady_clock;

// A client that closes during a transfer fails the send rather than ending the process: sendfile
// takes no MSG_NOSIGNAL, so the server's own threads hold SIGPIPE back (it is sent to the thread
// that wrote), whatever the program does with it elsewhere.
void HoldBrokenPipes() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// For a client cut off before its reply was sent: what is still buffered for it is dropped at
// once rather than trickled out after the close.
void Abort(int handle) {
    const linger now{1, 0};
    ::setsockopt(handle, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(handle);
}

void Wake(int eventFd) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(eventFd, &one, sizeof one);
}

// A connection whose request is still arriving.
struct Pending {
    int handle;
    Clock::time_point deadline;
    std::string request;
};
} // namespace

// A reply the client takes in more slowly than it was made: the connection loop sends it on as
// the client reads, so it holds its own connection and never a worker.
struct InternalServer::Sending {
    int handle;
    ServerReply reply;
    Clock::time_point deadline;  // for the whole reply
    Clock::time_point stalledBy; // for the next byte
};

InternalServer::InternalServer() = default;

InternalServer::~InternalServer() {
    Stop();
}

void InternalServer::SetDocRoot(const std::string& folder) {
    std::lock_guard<std::mutex> guard(lock);
    docRoot = folder;
}

void InternalServer::SetProject(const std::string& root, bool allowListings,
                                std::vector<std::string> folders) {
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(folders));
    std::lock_guard<std::mutex> guard(lock);
    localRoot = root;
    siteFolders = std::move(shared);
    projectOpen = true;
    allowDirListings = allowListings;
}

void InternalServer::SetStaticSite(const std::string& folder) {
    std::lock_guard<std::mutex> guard(lock);
    staticRoot = folder;
}

void InternalServer::SetContentTypes(ContentTypeLookup lookup) {
    std::lock_guard<std::mutex> guard(lock);
    contentTypes = std::move(lookup);
}

void InternalServer::ClearProject() {
    std::lock_guard<std::mutex> guard(lock);
    localRoot.clear();
    siteFolders.reset();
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
    listener = std::thread([this] { ConnectionLoop(); });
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
    context.siteFolders = siteFolders;
    context.projectOpen = projectOpen;
    context.allowDirListings = allowDirListings;
    context.docRoot = docRoot;
    context.contentTypes = contentTypes;
    context.staticRoot = staticRoot;
    return context;
}

// Reads every request and sends every slow reply in one loop, so a client that trickles its
// request in, or reads its reply slowly, holds no worker. A request gains no time by each byte it
// sends: it must arrive whole before its deadline. Only whole requests reach the workers.
unsigned long InternalServer::ConnectionLoop() {
    HoldBrokenPipes();
    // A full queue holds the acceptor back, so connections wait in the
    // listen backlog instead of growing threads or memory.
    const size_t maxQueued = static_cast<size_t>(workerCount) * 16;
    const auto requestTime = std::chrono::milliseconds(idleTimeoutMs);
    std::deque<Pending> pending;
    std::deque<Sending> sending; // oldest first
    unsigned long result = 0;
    const int flags = ::fcntl(listenSocket->sock, F_GETFL, 0);
    if (flags >= 0) ::fcntl(listenSocket->sock, F_SETFL, flags | O_NONBLOCK);

    auto handOver = [&](Pending& connection) {
        std::unique_lock<std::mutex> guard(lock);
        queueChanged.wait(guard, [&] { return stopping || queue.size() < maxQueued; });
        if (stopping) {
            ::close(connection.handle);
            return;
        }
        queue.emplace_back(connection.handle, std::move(connection.request));
        queueChanged.notify_all();
    };
    auto dropOldestSending = [&] {
        Abort(sending.front().handle);
        sending.pop_front();
    };

    std::vector<pollfd> watched;
    while (!stopping) {
        watched.clear();
        watched.push_back({wakeFd, POLLIN, 0});
        watched.push_back({listenSocket->sock, POLLIN, 0});
        for (const Pending& connection : pending)
            watched.push_back({connection.handle, POLLIN, 0});
        for (const Sending& reply : sending)
            watched.push_back({reply.handle, POLLOUT, 0});
        Clock::time_point now = Clock::now();
        // Every request gets the same time from its accept, so the oldest is due first.
        Clock::time_point due =
            pending.empty() ? Clock::time_point::max() : pending.front().deadline;
        for (const Sending& reply : sending)
            due = std::min({due, reply.deadline, reply.stalledBy});
        int wait = -1;
        if (due != Clock::time_point::max()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
            wait = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX - 1) + 1);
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
        if (watched[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t got = ::read(wakeFd, &count, sizeof count);
        }

        // Replies sent on as far as their clients take them; one that is done, whose client went
        // away, stalled or ran out of time is closed.
        now = Clock::now();
        const size_t firstSending = 2 + pending.size();
        std::deque<Sending> going;
        for (size_t i = 0; i < sending.size(); ++i) {
            Sending& reply = sending[i];
            bool ended = false;
            if (watched[firstSending + i].revents & (POLLOUT | POLLERR | POLLHUP)) {
                bool moved = false;
                ended = reply.reply.SendSome(reply.handle, moved) != ServerReply::Progress::Blocked;
                if (moved) reply.stalledBy = now + requestTime;
            }
            if (ended)
                ::close(reply.handle);
            else if (now >= reply.deadline || now >= reply.stalledBy)
                Abort(reply.handle);
            else
                going.push_back(std::move(reply));
        }
        sending.swap(going);
        {
            std::lock_guard<std::mutex> guard(lock);
            for (Sending& reply : handedBack) {
                if (sending.size() >= kMaxSlowReplies) dropOldestSending();
                sending.push_back(std::move(reply));
            }
            handedBack.clear();
        }

        // Requests that arrived, ended or ran out of time; what arrived by the deadline is
        // answered as it stands.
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
                if (handle < 0) {
                    // Out of descriptors: the oldest waiting connection makes room, so the
                    // backlog moves on rather than wake this loop at once again.
                    if (errno == EMFILE || errno == ENFILE) {
                        if (!pending.empty()) {
                            ::close(pending.front().handle);
                            pending.pop_front();
                        } else if (!sending.empty()) {
                            dropOldestSending();
                        }
                    }
                    break;
                }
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
    for (Sending& reply : sending)
        Abort(reply.handle);
    std::lock_guard<std::mutex> guard(lock);
    acceptResult = result;
    acceptEnded = true;
    queueChanged.notify_all();
    return result;
}

void InternalServer::WorkerLoop() {
    HoldBrokenPipes();
    for (;;) {
        std::pair<int, std::string> next;
        {
            std::unique_lock<std::mutex> guard(lock);
            queueChanged.wait(guard, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            next = std::move(queue.front());
            queue.pop_front();
            queueChanged.notify_all();
        }
        Serve(next.first, next.second);
    }
}

// Most replies fit what the connection takes at once; the rest go on in the connection loop, so
// a worker never waits for a client.
void InternalServer::Serve(int handle, const std::string& request) {
    const RequestContext context = MakeContext(handle);
    const Clock::time_point start = Clock::now();
    Sending reply{handle, AnswerRequest(context, request), {}, {}};
    bool moved = false;
    if (reply.reply.SendSome(handle, moved) != ServerReply::Progress::Blocked) {
        ::close(handle);
        return;
    }
    // Capped at a day, far beyond what a reader of this machine's own files needs.
    const long long seconds = std::min(reply.reply.Remaining() / slowestReader, 86400LL);
    reply.deadline =
        start + std::chrono::milliseconds(sendDeadlineMs) + std::chrono::seconds(seconds);
    reply.stalledBy = Clock::now() + std::chrono::milliseconds(idleTimeoutMs);
    std::lock_guard<std::mutex> guard(lock);
    if (stopping) {
        Abort(handle);
        return;
    }
    handedBack.push_back(std::move(reply));
    Wake(wakeFd);
}

void InternalServer::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!running) return;
        stopping = true;
        // Wakes the accept loop; no worker waits for a client.
        if (listenSocket) ::shutdown(listenSocket->sock, SHUT_RDWR);
        if (wakeFd >= 0) Wake(wakeFd);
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
    for (Sending& reply : handedBack)
        Abort(reply.handle);
    handedBack.clear();
    listenSocket.reset();
    if (wakeFd >= 0) ::close(wakeFd);
    wakeFd = -1;
    running = false;
}
