// LinkClass: what kind of link a link record is, the one rule every list of links names it by.
#pragma once

#include "LinkmoorEngineExport.h"

class FileType;
class FileTypeList;
class LinkNode;
class WebSite;

enum class LinkKind : unsigned char { Script, External, Folder, EMail, Undefined, File };

struct LinkClass {
    LinkKind kind = LinkKind::Undefined;
    // For File: the global type of the URL's extension; null when there is none. It belongs to
    // the site's global file types (or the application's), so use it while those stand.
    const FileType* type = nullptr;
};

// Decided in order: a "script:" anywhere in the URL, then external, then a URL naming no file,
// then e-mail, then any service but HTTP(S), then the global file type of the extension.
LINKMOOR_ENGINE_API LinkClass ClassifyLink(const WebSite& site, const LinkNode& link);
// The same from a copy of the record's facts, so a long list can be classified after its copy,
// outside the site's lock. types: the global file types the site uses (GlobalTypesOf).
LINKMOOR_ENGINE_API LinkClass ClassifyLink(const char* url, bool external,
                                           unsigned long servicetype, const FileTypeList* types);
LINKMOOR_ENGINE_API const FileTypeList* GlobalTypesOf(const WebSite& site);

// The name lists give a kind: "Script", "External", ...; null for File, which its type names.
LINKMOOR_ENGINE_API const char* LinkKindName(LinkKind kind);

// The image a link list shows for the class: a fixed image for the kinds, else the type's own.
LINKMOOR_ENGINE_API long LinkImage(const LinkClass& link);
