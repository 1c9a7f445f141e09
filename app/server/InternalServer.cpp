// InternalServer: the internal HTTP/1.0 server on 127.0.0.1 for local copies, documents and
// listings.
#include "InternalServer.h"

#include "socket/Socket.h"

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

void InternalServer::SetFileTypes(const FileTypeList* types) {
    std::lock_guard<std::mutex> guard(lock);
    fileTypes = types;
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
    context.fileTypes = fileTypes;
    return context;
}

unsigned long InternalServer::AcceptLoop() {
    // A full queue holds the acceptor back, so connections wait in the
    // listen backlog instead of growing threads or memory.
    const size_t maxQueued = static_cast<size_t>(workerCount) * 16;
    unsigned long result = 0;
    while (!stopping) {
        int handle = listenSocket->WaitForConnection();
        if (handle < 0) {
            if (!stopping) result = kErrAccept;
            break;
        }
        SetTimeouts(handle, idleTimeoutMs);
        std::unique_lock<std::mutex> guard(lock);
        queueChanged.wait(guard, [&] { return stopping || queue.size() < maxQueued; });
        if (stopping) {
            ::close(handle);
            break;
        }
        queue.push_back(handle);
        queueChanged.notify_all();
    }
    std::lock_guard<std::mutex> guard(lock);
    acceptResult = result;
    acceptEnded = true;
    queueChanged.notify_all();
    return result;
}

void InternalServer::WorkerLoop() {
    for (;;) {
        int handle;
        {
            std::unique_lock<std::mutex> guard(lock);
            queueChanged.wait(guard, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            handle = queue.front();
            queue.pop_front();
            active.insert(handle);
            queueChanged.notify_all();
        }
        Serve(handle);
    }
}

void InternalServer::Serve(int handle) {
    RequestContext context = MakeContext(handle);
    HandleRequest(context);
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
        for (int handle : active)
            ::shutdown(handle, SHUT_RDWR);
        queueChanged.notify_all();
    }
    if (listener.joinable()) listener.join();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    std::lock_guard<std::mutex> guard(lock);
    for (int handle : queue)
        ::close(handle);
    queue.clear();
    listenSocket.reset();
    running = false;
}
