// FileNode: the details of one processed file, filed in its directory.
#pragma once

#include "LinkmoorEngineExport.h"
#include "app/engine/model/ResponseHeaders.h"
#include "app/engine/model/ServiceTypes.h"
#include "core/List.h"
#include "core/RecordStore.h"

#include <cstdint>
#include <memory>
#include <string_view>

class DirNode;

// The name is the file's path below the root URL.
class LINKMOOR_ENGINE_API FileNode : public NamedNode {
public:
    ORV_PACKED_RECORD
    static constexpr unsigned long kType = 2;

    FileNode(const char* name, DirNode* parent = nullptr);
    ~FileNode() override;

    DirNode* parent;
    // A crawl keeps one of these for every file it fetches: numbers that stay small are 32-bit,
    // and the flags share their word.
    int serial = 0;
    int linklevel = 0;
    unsigned int servicetype = kRecordServiceUnknown;
    int httpstatus = 0;
    int seconds = 0;
    bool hasparams = false;
    bool downloaded = false;

private:
    uint16_t filenameTail = 0; // see ownFilename

public:
    long size = 0;
    String dateprocessed;
    String datemodified;
    String title;
    String contenttype;
    ResponseHeaders responseheaders; // arrival order

    // The page's own base URL (its base tag), empty for most files.
    const String& Base() const;
    void SetBase(std::string_view text);

    // The last part of the file's URL, as lists show the file.
    std::string_view Filename() const;
    void SetFilename(std::string_view text);

    // Most files have no meta tags, page links or link positions, so the three lists (and the
    // base) are made when first written to. Reading never makes them: a file without them reads
    // empty lists.
    const List& MetaTags() const;      // MetaInfo, document order
    const List& PageLinks() const;     // LinkNode, name order
    const List& LinkPositions() const; // LinkPosition, ascending position
    List& EditMetaTags();
    List& EditPageLinks();
    List& EditLinkPositions();
    void DropPageLinks();
    void DropLinkPositions();

private:
    // Pages mostly have meta tags and nothing else of these: the other parts are made together.
    std::unique_ptr<List> metatags;
    struct Rare {
        ORV_PACKED_RECORD
        std::unique_ptr<List> pagelinks;
        std::unique_ptr<List> linkpositions;
        String base;
        // Mostly the filename is the end of the name, and then only its length is kept.
        String ownFilename;
    };
    Rare& EditRare();
    std::unique_ptr<Rare> rare;
};
