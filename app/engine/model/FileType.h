// FileType and FileTypeList: what the crawl and the views know about each file extension.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

#include <mutex>
#include <string>
#include <string_view>

// The name is the extension with its dot, e.g. ".htm". Node::type holds the
// category: 1 text, 2 image, 4 audio, 8 video, 16 application, 0 unknown.
class LINKMOOR_ENGINE_API FileType : public NamedNode {
public:
    enum Category : unsigned long {
        kUnknown = 0,
        kText = 1,
        kImage = 2,
        kAudio = 4,
        kVideo = 8,
        kApplication = 16,
    };

    explicit FileType(const char* ext);
    ~FileType() override;

    // Back to the defaults a user can return to from the editor.
    void Reset();
    // Every setting of another type; the name and list links stay.
    void CopyFrom(const FileType& other);

    // The category a MIME type's family names ("text/..." 1, "image/..." 2, ...), compared as
    // written; kUnknown for any other.
    static Category CategoryOfMime(std::string_view mime);
    // The type name an extension gets when the desktop has none: ".xyz" reads "XYZ File".
    static std::string DefaultTypeName(std::string_view ext);

    bool system = false;
    String mime;
    String desc;
    bool exclude = false;
    bool parse = false;
    bool safe = false;
    bool download = true;
    long minsize = 0;
    long maxsize = 0;
    long openwith = 0;
    String ostypename;
    String opencommand;
    bool parsedefault = false;
    bool safedefault = false;
    long imageindex = -1;
    // The desktop's icon name for the type, for the views' image lists.
    String iconname;
};

// The site's own types or the application's global ones, kept in
// case-insensitive extension order. The global list is shared by every
// crawling site, so lookups and additions take `lock`.
class LINKMOOR_ENGINE_API FileTypeList : public List {
public:
    // Images every list starts with; a type's icon follows them.
    static constexpr long kFixedImages = 12;

    FileTypeList();
    ~FileTypeList();

    FileType* FindExtension(const char* ext) const;
    long GetImageIndex(const char* ext) const;
    // The content type recorded for the extension, or "" when there is none; a copy, so that
    // the record may change once it is returned.
    std::string MimeOf(std::string_view ext) const;
    // Adds the record with what the desktop knows of its extension; false,
    // and the record is not added, when it knows nothing.
    bool AddFileType(FileType* type);
    // Adds the record whether or not the desktop knows the extension: a type
    // the user configured is never dropped.
    void AddKnownFileType(FileType* type);
    // The existing record, or one made from the desktop's registration; null
    // for an empty extension or one the desktop does not know.
    FileType* GetSystemFileType(const char* ext);
    // Replaces this list's content with copies of another's records.
    void CopyFrom(const FileTypeList& other);

    mutable std::recursive_mutex lock;
};

// What the desktop says about an extension: its MIME comment as the type
// name, the command of its default application, and an icon name. False
// when the extension is unknown to it.
struct SystemTypeInfo {
    String typeName;
    String openCommand;
    String iconName;
};
LINKMOOR_ENGINE_API bool GetSystemTypeInfo(const char* ext, SystemTypeInfo& info);
