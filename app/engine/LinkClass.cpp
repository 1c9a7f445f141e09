// LinkClass: the classification of a link record shared by the reports and the link lists.
#include "LinkClass.h"

#include "FileType.h"
#include "LinkNode.h"
#include "WebSite.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

#include <cstring>

namespace {

bool ContainsNoCase(const char* text, const char* needle) {
    const size_t length = std::strlen(needle);
    for (const char* at = text; *at; ++at)
        if (AsciiCompareNoCaseN(at, needle, length) == 0) return true;
    return false;
}

// Indexes of the fixed images of the global file types' image list.
constexpr long kFolderImage = 0;
constexpr long kUnknownImage = 2;
constexpr long kExternalImage = 6;
constexpr long kEMailImage = 7;
constexpr long kUndefinedImage = 8;

} // namespace

LinkClass ClassifyLink(const WebSite& site, const LinkNode& link) {
    const char* url = link.GetName() ? link.GetName() : "";
    if (ContainsNoCase(url, "script:")) return {LinkKind::Script, nullptr};
    if (link.external) return {LinkKind::External, nullptr};
    if (!InetFile::IsFile(url)) return {LinkKind::Folder, nullptr};
    if (link.servicetype != InetFile::kServiceHttp && link.servicetype != InetFile::kServiceHttps)
        return {link.servicetype == InetFile::kServiceMailto ? LinkKind::EMail
                                                             : LinkKind::Undefined,
                nullptr};
    LinkClass result{LinkKind::File, nullptr};
    String ext;
    if (!InetFile::GetFilenameExt(url, ext)) return result;
    const FileTypeList* types =
        site.globalfiletypes ? site.globalfiletypes : WebSite::ApplicationFileTypes();
    result.type = types ? types->FindExtension(ext.GetString()) : nullptr;
    return result;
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
