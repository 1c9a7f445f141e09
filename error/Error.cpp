// Error: collects error records newest first, formats reports, appends them to a log and shows
// them.
#include "error/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <new>

namespace {

constexpr const char* kSeparator = "----------------------------------------\n";

void WriteToStderr(const char* title, const char* text) {
    std::fprintf(stderr, "%s\n%s\n", title, text);
}

// Global rather than per collector: there is one user to show errors to.
std::atomic<Error::MessageHandler> messageHandler{&WriteToStderr};

const char* TextOf(const String& text) {
    return text.GetString() != nullptr ? text.GetString() : "";
}

// Length of the longest prefix of text[0, length) that does not end inside a
// UTF-8 sequence, so a report cut to fit still ends on a whole character.
std::size_t WholeCharacters(const char* text, std::size_t length) {
    std::size_t start = length;
    while (start > 0 && length - start < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return length;
    auto lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) < need ? start - 1 : length;
}

} // namespace

Error::Error() : moduleName("Error") {}

Error::~Error() {
    Cleanup();
}

void Error::Cleanup() {
    CloseLogFile();
    errors.Empty();
    errorStrings = nullptr;
}

void Error::SetModuleName(const char* name) {
    if (name != nullptr) moduleName = name;
}

bool Error::AddError(unsigned long code, const char* message) {
    return AddRecord(new (std::nothrow) ErrorNode(code, message), true);
}

bool Error::AddError(const ErrorNode& record) {
    auto* copy = new (std::nothrow) ErrorNode();
    if (copy != nullptr) copy->CopyFrom(record);
    return AddRecord(copy, true);
}

bool Error::AddRecord(ErrorNode* record, bool log) {
    if (record == nullptr) return false;
    errors.AddHead(record);
    if (log) LogError(record);
    return true;
}

void Error::ClearErrors() {
    errors.Empty();
}

unsigned long Error::GetErrorCount() const {
    return static_cast<unsigned long>(errors.count);
}

void Error::GetErrors(String& out, bool clear) {
    if (errors.head == nullptr) {
        out = "No Errors";
    } else {
        out = "";
        String report;
        for (Node* node = errors.head; node != nullptr; node = node->next) {
            BuildErrorMsg(static_cast<ErrorNode*>(node), report);
            out += kSeparator;
            out += report;
        }
    }
    if (clear) ClearErrors();
}

void Error::BuildErrorMsg(const ErrorNode* record, String& out) const {
    if (record == nullptr) return;

    // Codes are 32 bits wide whatever the width of unsigned long.
    const unsigned long code = record->code & 0xFFFFFFFFUL;
    const char* moduleText = FindErrorString(code & 0x000FFF00UL);
    if (moduleText == nullptr || *moduleText == '\0') moduleText = "Unknown Code Module";
    const char* systemText = FindErrorString(code & 0x7FF00000UL);
    if (systemText == nullptr) systemText = "Unknown System Error";
    const char* errorText = FindErrorString(code & 0x000FFFFFUL);
    if (errorText == nullptr) errorText = "Unknown Error";

    // Every line has a prefix slot; no report indents, so it is always empty.
    const char* prefix = "";
    char report[kReportSize];
    int length =
        std::snprintf(report, sizeof report,
                      "%s%s: 0x%08lx\n"
                      "%sSYSTEM: 0x%03lx  MODULE: 0x%03lx  ERROR: 0x%02lx\n"
                      "%s%s\n%s%s\n%s%s\n%s%s\n%s%s\n%s%s\n",
                      prefix, (code & 0x80000000UL) != 0 ? "FATAL ERROR" : "NON-FATAL ERROR", code,
                      prefix, (code >> 20) & 0x7FFUL, (code >> 8) & 0xFFFUL, code & 0xFFUL, prefix,
                      TextOf(record->timeStamp), prefix, TextOf(moduleName), prefix, moduleText,
                      prefix, systemText, prefix, errorText, prefix, TextOf(record->message));
    // snprintf has cut a long report to the buffer; only a split character remains to drop.
    if (length < 0)
        report[0] = '\0';
    else if (length >= kReportSize)
        report[WholeCharacters(report, kReportSize - 1)] = '\0';
    out = report;
}

const char* Error::FindErrorString(unsigned long code) const {
    return errorStrings != nullptr ? errorStrings->FindErrorString(code) : nullptr;
}

void Error::ShowErrors(bool clear) {
    String text;
    GetErrors(text, clear);
    messageHandler.load()(TextOf(moduleName), TextOf(text));
}

Error::MessageHandler Error::SetMessageHandler(MessageHandler handler) {
    return messageHandler.exchange(handler != nullptr ? handler : &WriteToStderr);
}

void Error::EnableErrorLogging(const char* fileName) {
    if (fileName == nullptr) return;
    logFileName = fileName;
    loggingEnabled = true;
}

bool Error::OpenLogFile(const char* fileName) {
    return logFile.Open(fileName, File::kWrite, File::kShareReadWrite, true);
}

bool Error::LogError(const ErrorNode* record) {
    if (!loggingEnabled || record == nullptr) return false;

    // Opened and closed per record, so the log can be read or deleted between errors.
    if (!logFile.Open(TextOf(logFileName), File::kWrite, File::kShareReadWrite, true)) {
        // Not logged itself: the log it would go to is the one that failed.
        AddRecord(new (std::nothrow) ErrorNode(kErrLogOpenFailed, TextOf(logFileName)), false);
        return false;
    }
    String report;
    BuildErrorMsg(record, report);
    report += "\n";
    bool written = logFile.WriteString(TextOf(report));
    logFile.Close();
    return written;
}
