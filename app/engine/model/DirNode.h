// DirNode: one directory of a web site's tree of processed files.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

#include <string>

class WebSite;

// The name is the directory's full URL; destroying a directory destroys its
// whole subtree and the file details filed in it. Both lists are indexed:
// subdirectories by their URL without its scheme, so the http and https
// forms of one directory meet, and files by name.
class LINKMOOR_ENGINE_API DirNode : public NamedNode {
public:
    static constexpr unsigned long kType = 1;

    DirNode(const char* name, WebSite* site);
    ~DirNode() override;

    // A directory URL without its scheme: the key siblings are compared by.
    static std::string KeyOf(const char* directoryUrl);
    // The same key as a part of the URL, for the index of sub-directories.
    static std::string_view KeyView(std::string_view directoryUrl);

    WebSite* site;
    long serial = 0;
    String dirname;
    List subdirs;  // DirNode, case-insensitive name order
    List dirfiles; // FileNode, case-insensitive name order
};
