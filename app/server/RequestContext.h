// RequestContext: what one connection's request is answered from, copied when it was accepted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The content type of a file extension such as ".htm", or "" when none is known. The front end
// gives it from its file types, so the server needs nothing of the engine; it is called from
// several worker threads at once.
using ContentTypeLookup = std::function<std::string(std::string_view extension)>;

struct RequestContext {
    int handle = -1;
    unsigned short port = 0;
    // The open project's local path; empty with no project.
    std::string localRoot;
    // The folders directly below the local root that hold the sites' local copies; nothing else
    // of the local root is served.
    std::shared_ptr<const std::vector<std::string>> siteFolders;
    bool projectOpen = false;
    bool allowDirListings = false;
    // The program's documents, served below "/linkmoordefault/".
    std::string docRoot;
    ContentTypeLookup contentTypes; // may be empty: no content types are sent
    // A built site's folder served as the server's root, as a web server serves it, in place of
    // a project; empty otherwise.
    std::string staticRoot;

    // Is name one of the site folders? Compared without ASCII case, as host names are.
    bool IsSiteFolder(std::string_view name) const;
};
