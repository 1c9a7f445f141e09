// SiteFile: one entry of a web site's file list, queued or done.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/ServiceTypes.h"
#include "core/List.h"

class FileNode;

// The name is the file's path below the root URL. Node::type holds the file
// type category of its extension (1 text, 2 image, 4 audio, 8 video,
// 16 application, 0 unknown).
class LINKMOOR_ENGINE_API SiteFile : public NamedNode {
public:
    explicit SiteFile(const char* name);
    ~SiteFile() override;

    FileNode* file = nullptr; // not owned: the directory tree owns it
    unsigned long servicetype = kRecordServiceUnknown;
    bool parsable = false;
    bool excluded = false;
    bool processed = false;
    String dateprocessed;
    long linklevel = 0;
    // Order of queueing, for the crawl's queue of pending entries.
    unsigned long long queueseq = 0;
};
