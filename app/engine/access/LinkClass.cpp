// LinkClass: the classification of a link record shared by the reports and the link lists.
#include "app/engine/access/LinkClass.h"

#include "app/engine/model/FileType.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/WebSite.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <cstring>

namespace {

// Whether "script:" occurs anywhere in the URL, in any case; looked for from each colon, as
// every link list runs this once per link.
bool HasScriptScheme(const char* url) {
    static constexpr char kScheme[] = "script";
    constexpr size_t kLength = sizeof(kScheme) - 1;
    const size_t size = std::strlen(url);
    for (const char* colon = url;
         (colon = static_cast<const char*>(std::memchr(colon, ':', size - (colon - url)))); ++colon)
        if (static_cast<size_t>(colon - url) >= kLength &&
            AsciiCompareNoCaseN(colon - kLength, kScheme, kLength) == 0)
            return true;
    return false;
}

// Indexes of the fixed images of the global file types' image list.
constexpr long kFolderImage = 0;
constexpr long kUnknownImage = 2;
constexpr long kExternalImage = 6;
constexpr long kEMailImage = 7;
constexpr long kUndefinedImage = 8;

} // namespace

const FileTypeList* GlobalTypesOf(const WebSite& site) {
    return site.globalfiletypes ? site.globalfiletypes : WebSite::ApplicationFileTypes();
}

LinkClass ClassifyLink(const WebSite& site, const LinkNode& link) {
    return ClassifyLink(link.GetName() ? link.GetName() : "", link.external, link.servicetype,
                        GlobalTypesOf(site));
}

LinkClass ClassifyLink(const char* url, bool external, unsigned long servicetype,
                       const FileTypeList* types) {
    if (HasScriptScheme(url)) return {LinkKind::Script, nullptr};
    if (external) return {LinkKind::External, nullptr};
    if (!InetFile::IsFile(url)) return {LinkKind::Folder, nullptr};
    if (servicetype != InetFile::kServiceHttp && servicetype != InetFile::kServiceHttps)
        return {servicetype == InetFile::kServiceMailto ? LinkKind::EMail : LinkKind::Undefined,
                nullptr};
    LinkClass result{LinkKind::File, nullptr};
    String ext;
    if (!InetFile::GetFilenameExt(url, ext)) return result;
    result.type = types ? types->FindExtension(ext.GetString()) : nullptr;
    return result;
}

const char* LinkKindName(LinkKind kind) {
    switch (kind) {
    case LinkKind::Script:
        return "Script";
    case LinkKind::External:
        return "External";
    case LinkKind::Folder:
        return "File Folder";
    case LinkKind::EMail:
        return "E-Mail Address";
    case LinkKind::Undefined:
        return "Undefined";
    case LinkKind::File:
        break;
    }
    return nullptr;
}

long LinkImage(const LinkClass& link) {
    switch (link.kind) {
    case LinkKind::Script:
        return kUnknownImage;
    case LinkKind::External:
        return kExternalImage;
    case LinkKind::Folder:
        return kFolderImage;
    case LinkKind::EMail:
        return kEMailImage;
    case LinkKind::Undefined:
        return kUndefinedImage;
    case LinkKind::File:
        break;
    }
    return link.type && link.type->imageindex >= 0 ? link.type->imageindex : kUnknownImage;
}
