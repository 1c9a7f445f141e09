// DirNode: one directory of a web site's tree of processed files.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

class WebSite;

// The name is the directory's full URL; destroying a directory destroys its
// whole subtree and the file details filed in it.
class LINKMOOR_ENGINE_API DirNode : public NamedNode {
public:
    static constexpr unsigned long kType = 1;

    DirNode(const char* name, WebSite* site);
    ~DirNode() override;

    WebSite* site;
    long serial = 0;
    String dirname;
    List subdirs;  // DirNode, case-insensitive name order
    List dirfiles; // FileNode, case-insensitive name order
};
