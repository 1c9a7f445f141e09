// Error: collects error records newest first, formats reports, appends them to a log and shows
// them.
#pragma once

#include "ORVErrorExport.h"
#include "core/File.h"
#include "core/List.h"
#include "core/String.h"
#include "error/ErrorNode.h"
#include "error/ErrorStringList.h"

class ORVERROR_API Error {
public:
    // Shows a report to the user; the desktop program installs a dialog.
    using MessageHandler = void (*)(const char* title, const char* text);

    static constexpr unsigned long kErrLogOpenFailed = 0x20109105UL;
    // Size of the buffer one report is composed in, NUL included.
    static constexpr long kReportSize = 512;

    Error();
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    virtual ~Error();

    void Cleanup();
    void SetErrorStringList(ErrorStringList* list) { errorStrings = list; }
    void SetModuleName(const char* name);

    // False only when the record cannot be allocated; a failed log write is
    // recorded as an error of its own.
    bool AddError(unsigned long code, const char* message);
    bool AddError(const ErrorNode& record);
    void ClearErrors();
    unsigned long GetErrorCount() const;
    void GetErrors(String& out, bool clear);
    void BuildErrorMsg(const ErrorNode* record, String& out) const;
    const char* FindErrorString(unsigned long code) const;
    void ShowErrors(bool clear);

    // Null restores the default, which writes the title and text to stderr.
    // Returns the handler replaced.
    static MessageHandler SetMessageHandler(MessageHandler handler);

    void EnableErrorLogging(const char* fileName);
    void DisableErrorLogging() { loggingEnabled = false; }
    bool OpenLogFile(const char* fileName);
    void CloseLogFile() { logFile.Close(); }
    bool LogFileOpen() const { return logFile.IsOpen(); }
    bool LogError(const ErrorNode* record);

    ErrorStringList* errorStrings = nullptr; // not owned
    String moduleName;
    List errors; // of ErrorNode, newest first
    bool loggingEnabled = false;
    String logFileName;
    File logFile;

private:
    bool AddRecord(ErrorNode* record, bool log);
};
