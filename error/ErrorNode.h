// ErrorNode: one recorded error, its code, the local time it was set and a free message.
#pragma once

#include "ORVErrorExport.h"
#include "core/List.h"
#include "core/String.h"

class ORVERROR_API ErrorNode : public Node {
public:
    // "%m/%d/%Y:%H:%M:%S", local time.
    static constexpr const char* kTimeFormat = "%m/%d/%Y:%H:%M:%S";

    // A non-zero code sets the error now; 0 makes a cleared record.
    explicit ErrorNode(unsigned long code = 0, const char* message = nullptr);
    ~ErrorNode() override;

    // A null message keeps the previous one.
    void SetError(unsigned long code, const char* message);
    void ClearError();
    // Copies the time stamp, code and message, never the list links.
    void CopyFrom(const ErrorNode& other);

    String timeStamp;
    unsigned long code = 0;
    String message;
};
