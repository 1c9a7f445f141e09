// RequestContext: what one connection's request is answered from, copied when it was accepted.
#pragma once

#include <string>

class FileTypeList;

struct RequestContext {
    int handle = -1;
    unsigned short port = 0;
    // The open project's local path; empty with no project.
    std::string localRoot;
    bool projectOpen = false;
    bool allowDirListings = false;
    // The program's documents, served below "/linkmoordefault/".
    std::string docRoot;
    const FileTypeList* fileTypes = nullptr; // not owned
};
