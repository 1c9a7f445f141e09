// LinkTypeText: classifies a link record the way the link views name it.
#include "app/reports/LinkTypeText.h"

#include "app/engine/FileType.h"
#include "app/engine/LinkNode.h"
#include "app/engine/WebSite.h"
#include "core/Ascii.h"
#include "inet/InetFile.h"

std::string LinkTypeText(const WebSite& site, const LinkNode& link) {
    const char* url = link.GetName() ? link.GetName() : "";
    std::string lower = url;
    for (char& c : lower)
        c = AsciiToLower(c);
    if (lower.find("script:") != std::string::npos) return "Script";
    if (link.external) return "External";
    if (!InetFile::IsFile(url)) return "File Folder";
    if (link.servicetype != InetFile::kServiceHttp && link.servicetype != InetFile::kServiceHttps)
        return link.servicetype == InetFile::kServiceMailto ? "E-Mail Address" : "Undefined";
    String ext;
    if (!InetFile::GetFilenameExt(url, ext)) return "Unknown";
    const FileTypeList* types =
        site.globalfiletypes ? site.globalfiletypes : WebSite::ApplicationFileTypes();
    const FileType* type = types ? types->FindExtension(ext.GetString()) : nullptr;
    if (!type || type->desc.IsEmpty()) return "Unknown";
    return type->desc.GetString();
}
