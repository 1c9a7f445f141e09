// ErrorNode: one recorded error, its code, the local time it was set and a free message.
#include "error/ErrorNode.h"

#include <ctime>

ErrorNode::ErrorNode(unsigned long code, const char* message) {
    if (code != 0)
        SetError(code, message);
    else
        ClearError();
}

ErrorNode::~ErrorNode() = default;

void ErrorNode::SetError(unsigned long newCode, const char* newMessage) {
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r: errors are set from several threads at once.
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, kTimeFormat, &local);
    timeStamp = stamp;
    code = newCode;
    if (newMessage != nullptr) message = newMessage;
}

void ErrorNode::ClearError() {
    timeStamp = "";
    code = 0;
    message = "";
}

void ErrorNode::CopyFrom(const ErrorNode& other) {
    if (&other == this) return;
    timeStamp = other.timeStamp;
    code = other.code;
    message = other.message;
}
