// LinkNode: one link, as a site's master record, a discarded link or a page's link.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/ServiceTypes.h"
#include "core/List.h"
#include "core/RecordStore.h"

#include <atomic>

// Which list a record stands in tells its kind; the name is the resolved URL.
class LINKMOOR_ENGINE_API LinkNode : public NamedNode {
public:
    ORV_PACKED_RECORD
    static constexpr unsigned long kType = 4;

    explicit LinkNode(const char* name);
    ~LinkNode() override;

    LinkNode* master = nullptr; // a page link's record in the site's links
    String link;
    String info;
    String date;
    // One of these stands for every link a crawl finds: the numbers are 32-bit and share words
    // with the flag.
    unsigned int servicetype = kRecordServiceUnknown;
    int status = 0;
    int count = 0;
    bool external = false;
    // Not kept in project files: a master record whose file the crawl has queued, or found
    // queued, under the site's present file list and rules (see WebSite::QueuedBefore).
    std::atomic<bool> queued{false};
};
