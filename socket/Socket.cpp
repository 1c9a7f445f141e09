// Socket: one blocking IPv4 TCP stream socket, client or listening server, recording its errors.
#include "socket/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Leading decimal digits, none giving 0. Unsigned arithmetic wraps, so only
// the low 16 bits of an oversized number decide the port.
unsigned long LeadingNumber(const char* text) {
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<unsigned long>(*text - '0');
    return value;
}

// The reentrant lookup: every connection of the internal server has a thread
// of its own, and getservbyname answers in static storage.
bool LookupTcpService(const char* name, unsigned short& port) {
    if (name == nullptr) return false;
    servent entry{};
    servent* found = nullptr;
    char buffer[4096];
    if (getservbyname_r(name, "tcp", &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr)
        return false;
    port = ntohs(static_cast<std::uint16_t>(found->s_port));
    return true;
}

bool HostResolves(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return false;
    freeaddrinfo(found);
    return true;
}

// 0 when the host is a dotted IPv4 address, else the code to record. A host
// name is never connected to; looking it up only tells a name from a typing error.
unsigned long ParseHost(const char* text, unsigned long& address) {
    in_addr parsed{};
    if (text != nullptr && inet_pton(AF_INET, text, &parsed) == 1) {
        address = parsed.s_addr;
        return 0;
    }
    address = Socket::kNoAddress;
    return text != nullptr && HostResolves(text) ? Socket::kErrConnectHostName
                                                 : Socket::kErrConnectNoHost;
}

sockaddr_in MakeAddress(std::uint32_t networkAddress, unsigned short port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = networkAddress;
    at.sin_port = htons(port);
    return at;
}

int NewStreamSocket() {
    // Not inherited by the programs the desktop program starts.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

} // namespace

Socket::Socket(int handle) : sock(handle < 0 ? kInvalidSocket : handle) {}

Socket::~Socket() {
    Close();
}

int Socket::Connect(const char* hostText, const char* serviceText) {
    if (IsOpen()) {
        SaveError(kErrConnectOpen);
        return 0;
    }
    host = hostText != nullptr ? hostText : "";
    service = serviceText != nullptr ? serviceText : "";

    unsigned short number = serviceText != nullptr
                                ? static_cast<unsigned short>(LeadingNumber(serviceText) & 0xFFFF)
                                : 0;
    if (number == 0 && !LookupTcpService(serviceText, number)) {
        SaveError(kErrConnectNoService);
        return 0;
    }
    return Connect(hostText, number);
}

int Socket::Connect(const char* hostText, unsigned short portNumber) {
    if (IsOpen()) {
        SaveError(kErrConnectOpen);
        return 0;
    }
    port = portNumber;
    if (unsigned long code = ParseHost(hostText, address); code != 0) {
        SaveError(code);
        return 0;
    }

    sock = NewStreamSocket();
    if (!IsOpen()) {
        SaveError(kErrConnectCreate);
        return 0;
    }
    sockaddr_in to = MakeAddress(static_cast<std::uint32_t>(address), port);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        SaveError(kErrConnectFailed);
        Close();
        return 0;
    }
    return 1;
}

int Socket::InitService(const char* serviceName, const char* bindAddress) {
    service = serviceName != nullptr ? serviceName : "";
    unsigned short number = 0;
    if (!LookupTcpService(serviceName, number)) {
        SaveError(kErrServiceNoService);
        return 0;
    }
    return InitService(number, bindAddress);
}

int Socket::InitService(unsigned short portNumber, const char* bindAddress) {
    if (IsOpen()) {
        SaveError(kErrServiceOpen);
        return 0;
    }
    port = portNumber;
    in_addr local{};
    local.s_addr = htonl(INADDR_ANY);
    if (bindAddress != nullptr && inet_pton(AF_INET, bindAddress, &local) != 1) {
        // No system call failed, but the recorded message should still say why.
        errno = EINVAL;
        SaveError(kErrServiceBind);
        return 0;
    }

    // Deliberately no SO_REUSEADDR: a port in use must fail so that the
    // caller moves on to the next one.
    sock = NewStreamSocket();
    if (!IsOpen()) {
        SaveError(kErrServiceCreate);
        return 0;
    }
    sockaddr_in at = MakeAddress(local.s_addr, portNumber);
    if (::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        SaveError(kErrServiceBind);
        Close();
        return 0;
    }
    // Port 0 asked the system to choose; callers need to know what it chose.
    sockaddr_in bound{};
    socklen_t boundSize = sizeof bound;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &boundSize) == 0)
        port = ntohs(bound.sin_port);
    if (::listen(sock, kListenBacklog) != 0) {
        SaveError(kErrServiceListen);
        Close();
        return 0;
    }
    return 1;
}

int Socket::WaitForConnection() {
    if (!IsOpen()) {
        SaveError(kErrAcceptClosed);
        return kInvalidSocket;
    }
    int handle;
    // A client that gives up while queued must not end the caller's accept loop.
    do {
        handle = ::accept4(sock, nullptr, nullptr, SOCK_CLOEXEC);
    } while (handle < 0 && (errno == EINTR || errno == ECONNABORTED));
    if (handle < 0) {
        SaveError(kErrAcceptFailed);
        return kInvalidSocket;
    }
    return handle;
}

int Socket::SetReceiveTimeout(int seconds) {
    if (!IsOpen()) {
        SaveError(kErrTimeoutClosed);
        return 0;
    }
    timeval limit{};
    limit.tv_sec = seconds > 0 ? seconds : 0;
    if (::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        SaveError(kErrTimeoutFailed);
        return 0;
    }
    return 1;
}

int Socket::Send(const char* data, int length) {
    if (data == nullptr) {
        SaveError(kErrSendNullData);
        return 0;
    }
    if (!IsOpen()) {
        SaveError(kErrSendClosed);
        return 0;
    }
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL: a peer that has gone must fail the send, not kill the process.
        ssize_t n = ::send(sock, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SaveError(kErrSendFailed);
            return 0;
        }
        sent += static_cast<int>(n);
    }
    return sent;
}

int Socket::Receive(char* buffer, int size, int count) {
    if (buffer == nullptr) {
        SaveError(kErrReceiveNullBuffer);
        return 0;
    }
    if (count < 0 || size < count || size <= 0) {
        SaveError(kErrReceiveBadSize);
        return 0;
    }
    if (!IsOpen()) {
        SaveError(kErrReceiveClosed);
        return 0;
    }

    // With a count, ask each time for no more than is still missing.
    const int wanted = count > 0 ? count : size;
    int got = 0;
    for (;;) {
        ssize_t n = ::recv(sock, buffer + got, static_cast<size_t>(wanted - got), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // An orderly close is no system error; say so rather than repeat a stale one.
            if (n == 0) errno = 0;
            SaveError(count > 0 ? kErrReceiveShort : kErrReceiveFailed);
            return 0;
        }
        got += static_cast<int>(n);
        if (count == 0 || got == count) return got;
    }
}

int Socket::SendACK() {
    return Send(&kACK, 1);
}

int Socket::SendNAK() {
    return Send(&kNAK, 1);
}

void Socket::Close() {
    if (IsOpen()) ::close(sock);
    sock = kInvalidSocket;
}

unsigned long Socket::GetSocketError() {
    return static_cast<unsigned long>(errno);
}

void Socket::SaveError(unsigned long code) {
    // Taken first: the time stamp below may change errno.
    char message[24] = "";
    if (((code >> 28) & 0x7UL) == 3)
        std::snprintf(message, sizeof message, "%lu", GetSocketError());
    lastError.SetError(code, message);
    if (errorClass != nullptr) errorClass->AddError(lastError);
}

unsigned long Socket::GetError(ErrorNode& out) {
    out.CopyFrom(lastError);
    lastError.ClearError();
    return out.code;
}
