// Socket: one blocking IPv4 TCP stream socket, client or listening server, recording its errors.
#pragma once

#include "ORVSocketExport.h"
#include "core/String.h"
#include "error/Error.h"
#include "error/ErrorNode.h"

class ORVSOCKET_API Socket {
public:
    static constexpr int kInvalidSocket = -1;
    // All bits set: no address has been parsed, or the last parse failed.
    static constexpr unsigned long kNoAddress = ~0UL;
    static constexpr int kListenBacklog = 5;
    static constexpr char kACK = 0x06;
    static constexpr char kNAK = 0x15;

    static constexpr unsigned long kErrReceiveNullBuffer = 0x6050A101UL;
    static constexpr unsigned long kErrReceiveBadSize = 0x6060A102UL;
    static constexpr unsigned long kErrReceiveClosed = 0x3030A103UL;
    static constexpr unsigned long kErrReceiveFailed = 0x3040A104UL;
    static constexpr unsigned long kErrReceiveShort = 0x3040A105UL;
    static constexpr unsigned long kErrSendNullData = 0x6050A106UL;
    static constexpr unsigned long kErrSendClosed = 0x3030A107UL;
    static constexpr unsigned long kErrSendFailed = 0x3050A108UL;
    static constexpr unsigned long kErrConnectOpen = 0x3010A109UL;
    static constexpr unsigned long kErrConnectNoService = 0x30A0A10AUL;
    static constexpr unsigned long kErrConnectNoHost = 0x30C0A10BUL;
    static constexpr unsigned long kErrConnectHostName = 0xEEEEEEEEUL;
    static constexpr unsigned long kErrConnectCreate = 0x3020A10CUL;
    static constexpr unsigned long kErrConnectFailed = 0x3090A10DUL;
    static constexpr unsigned long kErrServiceOpen = 0x3010A10EUL;
    static constexpr unsigned long kErrServiceNoService = 0x30A0A10FUL;
    static constexpr unsigned long kErrServiceCreate = 0x3020A110UL;
    static constexpr unsigned long kErrServiceBind = 0x3060A111UL;
    static constexpr unsigned long kErrServiceListen = 0x3070A112UL;
    static constexpr unsigned long kErrAcceptClosed = 0x3030A113UL;
    static constexpr unsigned long kErrAcceptFailed = 0x3080A114UL;
    // SetReceiveTimeout; class 0x30B: setting a socket option failed.
    static constexpr unsigned long kErrTimeoutClosed = 0x3030A115UL;
    static constexpr unsigned long kErrTimeoutFailed = 0x30B0A116UL;

    // Wraps a handle, typically one returned by WaitForConnection, and owns it.
    explicit Socket(int handle = kInvalidSocket);
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    virtual ~Socket();

    int IsOpen() const { return sock != kInvalidSocket; }

    // The host must be a dotted IPv4 address; a host name only decides between
    // two failure codes. The service is a port number or a TCP service name.
    // 1 on success, 0 on failure.
    int Connect(const char* host, const char* service);
    int Connect(const char* host, unsigned short port);

    // Listens on bindAddress (dotted IPv4), or on every local address when it
    // is null. Port 0 takes a free port, which is then in port. 1 or 0.
    int InitService(const char* serviceName, const char* bindAddress = nullptr);
    int InitService(unsigned short port, const char* bindAddress = nullptr);
    // The new connection's handle, or -1 when accepting failed or this socket is closed.
    int WaitForConnection();

    // Seconds a receive may wait for data before it fails; 0 waits for ever.
    // 1 or 0.
    int SetReceiveTimeout(int seconds);

    // All length bytes, or 0 on failure (and for a length of 0).
    int Send(const char* data, int length);
    // With count 0 one receive of up to size bytes; otherwise exactly count
    // bytes. The number received, or 0 on failure or a closed connection.
    int Receive(char* buffer, int size, int count);
    int SendACK();
    int SendNAK();
    void Close();

    static unsigned long GetSocketError();
    void SetErrorClass(Error* collector) { errorClass = collector; }
    void SaveError(unsigned long code);
    // Hands out the last error and clears it; returns its code.
    unsigned long GetError(ErrorNode& out);

    int sock = kInvalidSocket;
    String host;
    String service;
    unsigned long address = kNoAddress; // network byte order
    unsigned short port = 0;            // host byte order
    Error* errorClass = nullptr;        // not owned
    ErrorNode lastError;
};
