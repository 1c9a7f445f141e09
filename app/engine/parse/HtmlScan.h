// HtmlScan: the page scanners that need no web site: title, meta tags, links, tag stripping.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

#include <string>

class FileNode;
class LinkNode;

// The scanners search `lower`, the body with ASCII letters folded and every
// double quote turned into a single one, and copy what they find from the
// body at the same positions, so links keep their letter case. Both texts
// have the same length; the body need not be NUL-terminated there.
LINKMOOR_ENGINE_API std::string MakeScanCopy(const char* body, size_t length);

// The text between the first "<title>" and "</title>", trimmed; title is
// left alone when there is none or it is longer than 255 bytes.
LINKMOOR_ENGINE_API bool ParseTitle(const char* body, const char* lower, String& title);

// Adds the name and content of the meta tags of the head to page's metatags.
// True when the page has a head, even if no tag was taken.
LINKMOOR_ENGINE_API bool ParseMetaTags(const char* body, const char* lower, FileNode* page);

// Reduces markup to the text a reader sees, in place, for the keyword test.
// An unclosed "<!--" or "<" ends the removal of comments or tags there.
LINKMOOR_ENGINE_API void StripHTML(std::string& text);
LINKMOOR_ENGINE_API void StripHTML(String& text);

// What the link scanners do with what they find; the web site connects them
// to link resolution, its file types and its log.
class LINKMOOR_ENGINE_API LinkScanSink {
public:
    virtual ~LinkScanSink();
    // A value found at byte position of the body. Returns the link record
    // made of it, or null.
    virtual LinkNode* FoundLink(const char* value, long position) = 0;
    // A file name read from script or from a text file. A script makes its URLs as it runs, so
    // such a name may be a link or only a word that reads like one (an anchor, a module, an
    // index term); a site may check it against the server first. A link like any other here.
    virtual LinkNode* FoundNameInScript(const char* value, long position);
    // The anchor text of a hyper-link whose record had no info yet.
    virtual void FoundLinkInfo(LinkNode* record, const char* info) = 0;
    // Whether text (a file name ending in an extension) names a known file type.
    virtual bool IsFileType(const char* text) = 0;
    virtual void Log(const char* line) = 0;
    // A value that stands where a link does but is not handed on as one (too long for a
    // link), so it can be told apart from a link never found. Nothing by default.
    virtual void RefusedLink(const char* value, long position, const char* reason);
};

// The reason a link value of kLinkValueLimit bytes or more is refused with.
inline constexpr const char* kLinkTooLong = "URL Too Long";
inline constexpr size_t kLinkValueLimit = 1024;

struct LinkScanOptions {
    bool missingquotes = false;
    bool parsesrc = true;
    bool parsegfx = true;
    bool parseforms = false;
    bool parsescript = true;
    bool parselinkinfo = true;
};

// The attribute passes and the script pass of an HTML page, each logged and
// counted. lower is MakeScanCopy of body; length is its length.
LINKMOOR_ENGINE_API void ScanHTMLLinks(const char* body, const char* lower, long length,
                                       const LinkScanOptions& options, LinkScanSink& sink);

// The quoted file names of a text file whose extension is a known file type.
LINKMOOR_ENGINE_API void ScanTextLinks(const char* body, const char* lower, long length,
                                       LinkScanSink& sink);
