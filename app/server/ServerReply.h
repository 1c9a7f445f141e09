// ServerReply: one answer of the internal server on its way out, its text and then a file's bytes,
// sent as far as the connection takes them without waiting for a slow reader.
#pragma once

#include "RequestContext.h"

#include <string>
#include <sys/types.h>

class ServerReply {
public:
    enum class Progress { Done, Blocked, Failed };

    ServerReply() = default;
    explicit ServerReply(std::string text) : text(std::move(text)) {}
    // Owns file, an open regular file of size bytes sent after the text.
    ServerReply(std::string header, int file, off_t size);
    ServerReply(ServerReply&& other) noexcept;
    ServerReply& operator=(ServerReply&& other) noexcept;
    ServerReply(const ServerReply&) = delete;
    ServerReply& operator=(const ServerReply&) = delete;
    ~ServerReply();

    // Sends what the non-blocking connection takes now; moved tells whether a byte left. Done
    // once everything is sent; Failed when the client went away or the file shrank.
    Progress SendSome(int handle, bool& moved);
    long long Remaining() const;

private:
    void CloseFile();

    std::string text;
    size_t sent = 0;
    int file = -1;
    off_t offset = 0;
    off_t size = 0;
};

// The answer to a request that has already been read whole, as the connection's context sees
// the project and the documents.
ServerReply AnswerRequest(const RequestContext& context, const std::string& request);
