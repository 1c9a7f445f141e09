// Socket: real connections on 127.0.0.1, the receive and send rules, and every recorded failure.
#include "socket/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netdb.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Asking for port 0 lets the system pick a free one, which InitService then stores in port, so the
// tests do not depend on a fixed number being available.
constexpr unsigned short kAnyPort = 0;

// Returns the code of the last error and clears it, so a second call gives 0 unless something
// failed in between. The message is dropped; tests that check it call GetError themselves.
unsigned long TakeError(Socket& socket) {
    ErrorNode error;
    return socket.GetError(error);
}

// A port nothing listens on: taken from the system, then given back.
unsigned short ClosedPort() {
    Socket probe;
    // 0 reports failure to the caller, which asserts on it before using the port.
    if (probe.InitService(kAnyPort, "127.0.0.1") != 1) return 0;
    // The number is copied out before the destructor of probe closes the listening socket.
    return probe.port;
}

// Gives each test its own loopback listener, from which Connect makes a joined pair of sockets.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a listener.
        ASSERT_EQ(listener.InitService(kAnyPort, "127.0.0.1"), 1);
        ASSERT_NE(listener.port, 0);
    }

    // Connects client to the listener and returns the accepted end.
    std::unique_ptr<Socket> Connect(Socket& client) {
        // Connecting before accepting works on one thread because the system completes the
        // connection and queues it on the listening socket.
        if (client.Connect("127.0.0.1", listener.port) != 1) return nullptr;
        int handle = listener.WaitForConnection();
        // ASSERT macros cannot be used in a function that returns a value, so failure is passed on
        // as null and the tests assert on the pointer.
        if (handle < 0) return nullptr;
        // The new Socket owns the accepted handle and closes it when the pointer goes away.
        return std::make_unique<Socket>(handle);
    }

    Socket listener;
};

TEST_F(SocketTest, ReceiveWithoutCountTakesOneDelivery) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);
    ASSERT_EQ(client.Send("hello", 5), 5);

    char buffer[1024];
    // The count of 0 makes Receive return after one successful read, although 1019 bytes of the
    // buffer stay unused.
    ASSERT_EQ(server->Receive(buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
}

TEST_F(SocketTest, ReceiveWithCountWaitsForEveryByte) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);

    // The pause makes it likely that the first read finds just "ab", so Receive has to go round
    // its loop and ask for the 2 bytes still missing.
    std::thread sender([&] {
        client.Send("ab", 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        client.Send("cd", 2);
    });
    char buffer[10] = {};
    // The buffer has room for 10, which shows that the count and not the size ends the wait. This
    // is EXPECT and not ASSERT because leaving the test before the join would destroy a running
    // thread and end the process.
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, 4), 4);
    sender.join();
    EXPECT_EQ(std::string(buffer, 4), "abcd");
}

// More than the socket buffers hold, so both sides need several system calls.
TEST_F(SocketTest, LargeBlockArrivesWhole) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);

    const int size = 4 << 20;
    std::vector<char> sent(size);
    // The i / 251 term shifts the values by one every 251 bytes, so the pattern does not simply
    // repeat every 256 and a misplaced block shows up in the comparison.
    for (int i = 0; i < size; ++i)
        sent[i] = static_cast<char>(i * 7 + i / 251);
    int sentCount = 0;
    // Send blocks once the socket buffers are full, so it needs a thread of its own while this one
    // reads. sentCount may be read only after the join.
    std::thread sender([&] { sentCount = client.Send(sent.data(), size); });
    std::vector<char> received(size);
    EXPECT_EQ(server->Receive(received.data(), size, size), size);
    sender.join();
    EXPECT_EQ(sentCount, size);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the contents of the vectors.
    EXPECT_TRUE(received == sent);
}

TEST_F(SocketTest, ReceiveFailsWhenPeerCloses) {
    // With count 0 the first receive delivers the 2 queued bytes and the next one meets the close.
    // With count 4 a single call reads the 2 bytes, meets the close while 2 are missing, and fails
    // with the code for a short receive.
    struct Case {
        int count;
        int firstResult; // before the close is seen
        unsigned long code;
    } cases[] = {
        {0, 2, 0x3040A104},
        {4, 0, 0x3040A105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Socket client;
        auto server = Connect(client);
        ASSERT_TRUE(server);
        ASSERT_EQ(client.Send("ab", 2), 2);
        client.Close();

        char buffer[16] = {};
        EXPECT_EQ(server->Receive(buffer, sizeof buffer, c.count), c.firstResult);
        EXPECT_EQ(std::string(buffer, 2), "ab"); // kept even when the count is not reached
        if (c.firstResult != 0) {
            EXPECT_EQ(server->Receive(buffer, sizeof buffer, c.count), 0);
        }
        ErrorNode error;
        EXPECT_EQ(server->GetError(error), c.code);
        // An orderly close is not a system error: Receive sets errno to 0 before recording it,
        // hence the text "0".
        EXPECT_STREQ(error.message.GetString(), "0");
        // A failed receive leaves this end open; closing it is up to the caller.
        EXPECT_TRUE(server->IsOpen());
    }
}

TEST_F(SocketTest, ReceiveArgumentErrorsLeaveDataUnread) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);
    ASSERT_EQ(client.Send("hi", 2), 2);

    char buffer[64];
    struct Case {
        const char* name;
        char* buffer;
        int size;
        int count;
        unsigned long code;
    } cases[] = {
        {"null buffer", nullptr, 10, 0, 0x6050A101},
        {"size below count", buffer, 10, 20, 0x6060A102},
        {"negative count", buffer, 10, -1, 0x6060A102},
        {"negative size", buffer, -1, 0, 0x6060A102},
        {"no room", buffer, 0, 0, 0x6060A102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server->Receive(c.buffer, c.size, c.count), 0);
        ErrorNode error;
        EXPECT_EQ(server->GetError(error), c.code);
        // The top digit 6 of these codes marks them as other than socket errors, so SaveError
        // records no errno text.
        EXPECT_STREQ(error.message.GetString(), "");
    }
    // The bytes sent at the start are still queued, so none of the refused calls consumed them.
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0), 2);
    EXPECT_EQ(std::string(buffer, 2), "hi");

    Socket closed;
    EXPECT_EQ(closed.Receive(buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(TakeError(closed), 0x3030A103UL);
}

TEST_F(SocketTest, SendErrors) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);

    EXPECT_EQ(client.Send(nullptr, 4), 0);
    EXPECT_EQ(TakeError(client), 0x6050A106UL);
    // A length of 0 returns 0 just as a failure does; the absence of a recorded error in the next
    // check is what tells them apart.
    EXPECT_EQ(client.Send("data", 0), 0);
    EXPECT_EQ(TakeError(client), 0UL);

    Socket closed;
    EXPECT_EQ(closed.Send("data", 4), 0);
    EXPECT_EQ(TakeError(closed), 0x3030A107UL);
    // SendACK goes through Send and therefore reports the same code for a closed socket.
    EXPECT_EQ(closed.SendACK(), 0);
    EXPECT_EQ(TakeError(closed), 0x3030A107UL);
}

// A peer that has gone must fail the send, not end the process with SIGPIPE.
TEST_F(SocketTest, SendToClosedPeerFails) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);
    server->Close();

    std::vector<char> block(64 * 1024, 'x');
    int result = 1;
    // The first sends can succeed, because the system accepts data before it learns that the peer
    // is gone. The loop allows up to 100 blocks of 64 KiB for the failure to appear.
    for (int attempt = 0; attempt < 100 && result != 0; ++attempt)
        result = client.Send(block.data(), static_cast<int>(block.size()));
    ASSERT_EQ(result, 0);
    ErrorNode error;
    EXPECT_EQ(client.GetError(error), 0x3050A108UL);
    // The errno can differ with timing, such as a broken pipe or a connection reset, so the test
    // asks just that one was recorded.
    EXPECT_STRNE(error.message.GetString(), "0");
}

TEST_F(SocketTest, AcknowledgementsAreSingleBytes) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);
    EXPECT_NE(client.SendACK(), 0);
    EXPECT_NE(client.SendNAK(), 0);
    // Without this close the receive loop below would block after the second byte.
    client.Close();

    std::string received;
    char buffer[16];
    // TCP keeps no message boundaries: the two bytes may come in one read or two, so they are
    // collected until Receive returns 0.
    for (int n; (n = server->Receive(buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, n);
    EXPECT_EQ(received, std::string("\x06\x15"));
}

TEST_F(SocketTest, ReceiveTimeoutEndsAWaitForASilentPeer) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);
    ASSERT_EQ(server->SetReceiveTimeout(1), 1);

    char buffer[16];
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0), 0);
    ErrorNode error;
    EXPECT_EQ(server->GetError(error), 0x3040A104UL);
    // A timeout shares its code with a peer that closed during a receive without count. The
    // message separates them: EAGAIN here, "0" for a close.
    EXPECT_EQ(error.message.GetString(), std::to_string(EAGAIN));

    Socket closed;
    EXPECT_EQ(closed.SetReceiveTimeout(1), 0);
    EXPECT_EQ(TakeError(closed), 0x3030A115UL);
}

// Every text that names the listener's port as a number: the leading digits
// count, and only their low 16 bits.
TEST_F(SocketTest, ConnectByPortText) {
    const std::string port = std::to_string(listener.port);
    // The second text stops being read at the slash. The third keeps its low 16 bits: for a
    // listener on port 40000 it is 105536, and 105536 - 65536 is 40000 again.
    const std::string texts[] = {port, port + "/tcp", std::to_string(65536 + listener.port)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Socket client;
        ASSERT_EQ(client.Connect("127.0.0.1", text.c_str()), 1);
        EXPECT_TRUE(client.IsOpen());
        EXPECT_EQ(client.port, listener.port);
        EXPECT_STREQ(client.host.GetString(), "127.0.0.1");
        // service keeps the text as it was passed in, while port holds the number taken from it.
        EXPECT_STREQ(client.service.GetString(), text.c_str());
        EXPECT_EQ(client.address, static_cast<unsigned long>(inet_addr("127.0.0.1")));
        // Takes this round's connection off the queue and closes it at the end of the round. A
        // failed accept would leave accepted closed, which the next check catches.
        Socket accepted(listener.WaitForConnection());
        EXPECT_TRUE(accepted.IsOpen());
    }
}

TEST_F(SocketTest, ConnectByServiceNameUsesItsPort) {
    servent* http = getservbyname("http", "tcp");
    if (http == nullptr) GTEST_SKIP() << "no TCP service named http on this system";
    // s_port is in network byte order, while Socket keeps its port in host order.
    const unsigned short expected = ntohs(static_cast<unsigned short>(http->s_port));

    Socket client;
    // Whether a web server is running on this machine is unknown, so both outcomes are allowed and
    // just the code of a failure is checked.
    if (client.Connect("127.0.0.1", "http") == 0) {
        EXPECT_EQ(TakeError(client), 0x3090A10DUL);
    }
    // The port is stored before the connection is tried, so it can be checked after a failure too.
    EXPECT_EQ(client.port, expected);
}

TEST_F(SocketTest, ConnectFailures) {
    const unsigned short closedPort = ClosedPort();
    ASSERT_NE(closedPort, 0);
    const std::string listening = std::to_string(listener.port);
    const std::string closed = std::to_string(closedPort);
    // The service is worked out before the host, so the two host rows need a valid port to reach
    // their own error. The text "0" yields no usable number, is then looked up as a service name
    // and fails like an unknown one. Names ending in .invalid are reserved and do not resolve,
    // unlike localhost, which gets the separate code for host names.
    struct Case {
        const char* host;
        std::string service;
        unsigned long code;
    } cases[] = {
        {"nonexistent.invalid", listening, 0x30C0A10B},
        {"localhost", listening, 0xEEEEEEEE}, // names are not connected to
        {"127.0.0.1", "0", 0x30A0A10A},
        {"127.0.0.1", "no-such-service", 0x30A0A10A},
        {"127.0.0.1", closed, 0x3090A10D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.service);
        Socket client;
        EXPECT_EQ(client.Connect(c.host, c.service.c_str()), 0);
        EXPECT_EQ(TakeError(client), c.code);
        EXPECT_FALSE(client.IsOpen());
    }

    // The overload with a numeric port checks the host itself. The port is a listening one, so the
    // host name alone causes the failure.
    Socket named;
    EXPECT_EQ(named.Connect("localhost", listener.port), 0);
    EXPECT_EQ(named.address, Socket::kNoAddress);
}

TEST_F(SocketTest, ConnectWhileOpenKeepsTheConnection) {
    Socket client;
    auto server = Connect(client);
    ASSERT_TRUE(server);
    EXPECT_EQ(client.Connect("127.0.0.1", listener.port), 0);
    EXPECT_EQ(TakeError(client), 0x3010A109UL);
    // The text overload makes its own check for an open socket before it replaces host and
    // service.
    EXPECT_EQ(client.Connect("127.0.0.1", "80"), 0);
    EXPECT_EQ(TakeError(client), 0x3010A109UL);

    // One byte crossing to the server proves that the refused calls left the old connection
    // working.
    ASSERT_EQ(client.Send("x", 1), 1);
    char byte;
    EXPECT_EQ(server->Receive(&byte, 1, 1), 1);
}

// A failed InitService leaves the socket closed, so the caller can try another port.
TEST_F(SocketTest, InitServiceFailures) {
    struct Case {
        const char* name;
        const char* bindAddress;
        unsigned long code;
    } taken[] = {
        {"port taken on the same address", "127.0.0.1", 0x3060A111},
        {"port taken, all addresses", nullptr, 0x3060A111},
        {"bad bind address", "not-an-address", 0x3060A111},
    };
    for (const Case& c : taken) {
        SCOPED_TRACE(c.name);
        Socket other;
        EXPECT_EQ(other.InitService(listener.port, c.bindAddress), 0);
        EXPECT_EQ(TakeError(other), c.code);
        EXPECT_FALSE(other.IsOpen());
        // The same object must be usable again at once, with nothing left over from the failed
        // attempt.
        EXPECT_EQ(other.InitService(kAnyPort, "127.0.0.1"), 1);
    }

    Socket unknown;
    EXPECT_EQ(unknown.InitService("no-such-service"), 0);
    EXPECT_EQ(TakeError(unknown), 0x30A0A10FUL);
    EXPECT_FALSE(unknown.IsOpen());

    // The listener is already open, so it refuses the call and goes on listening.
    EXPECT_EQ(listener.InitService(kAnyPort, "127.0.0.1"), 0);
    EXPECT_EQ(TakeError(listener), 0x3010A10EUL);
    EXPECT_TRUE(listener.IsOpen());
}

TEST_F(SocketTest, WaitForConnectionFailures) {
    Socket closed;
    EXPECT_EQ(closed.WaitForConnection(), -1);
    EXPECT_EQ(TakeError(closed), 0x3030A113UL);

    Socket client; // open, but not listening
    auto server = Connect(client);
    ASSERT_TRUE(server);
    // Accepting on a connected socket fails with an error that is not one of the two
    // WaitForConnection retries, so the call returns and does not loop.
    EXPECT_EQ(client.WaitForConnection(), -1);
    EXPECT_EQ(TakeError(client), 0x3080A114UL);
}

TEST(SocketErrorTest, SaveErrorNamesTheSocketErrorForSocketClasses) {
    // SaveError shifts the code right by 28 and keeps three bits: 3 stays 3, and hexadecimal B,
    // binary 1011, also gives 3, so both record errno. 6 and E give 6, and 2 gives 2, so those
    // messages stay empty. The text "111" is ECONNREFUSED on Linux.
    struct Case {
        unsigned long code;
        const char* message;
    } cases[] = {
        {0x3090A10D, "111"}, {0xB090A10D, "111"}, // bits 28 to 30 decide, not the severity
        {0x6050A101, ""},    {0xEEEEEEEE, ""},    {0x20109105, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Socket socket;
        // Set directly before SaveError, so that no other call can change errno in between.
        errno = ECONNREFUSED;
        socket.SaveError(c.code);
        ErrorNode error;
        EXPECT_EQ(socket.GetError(error), c.code);
        EXPECT_STREQ(error.message.GetString(), c.message);
        EXPECT_STRNE(error.timeStamp.GetString(), "");
        // The first GetError cleared the stored error, so the second returns 0 and overwrites the
        // caller's node with the cleared one.
        EXPECT_EQ(socket.GetError(error), 0UL);
        EXPECT_EQ(error.code, 0UL);
    }
}

TEST(SocketErrorTest, AttachedCollectorGetsACopyOfEachError) {
    Error collector;
    Socket socket;
    socket.SetErrorClass(&collector);
    // Sending on a socket that was never opened is a simple way to record an error without a
    // connection.
    EXPECT_EQ(socket.Send("x", 1), 0);
    ASSERT_EQ(collector.GetErrorCount(), 1UL);
    auto* copy = static_cast<ErrorNode*>(collector.errors.head);
    EXPECT_EQ(copy->code, 0x3030A107UL);
    // lastError still holds its values because GetError has not been called, so the collected copy
    // can be compared with it.
    EXPECT_STREQ(copy->timeStamp.GetString(), socket.lastError.timeStamp.GetString());
    EXPECT_STREQ(copy->message.GetString(), socket.lastError.message.GetString());

    // A null pointer detaches the collector. The next failure is recorded in the socket alone and
    // the count stays at 1.
    socket.SetErrorClass(nullptr);
    EXPECT_EQ(socket.Send("x", 1), 0);
    EXPECT_EQ(collector.GetErrorCount(), 1UL);
}

} // namespace
