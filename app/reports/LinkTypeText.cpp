// LinkTypeText: classifies a link record the way the link views name it.
#include "app/reports/LinkTypeText.h"

#include "app/engine/access/LinkClass.h"
#include "app/engine/model/FileType.h"
#include "app/engine/model/WebSite.h"

std::string LinkTypeText(const WebSite& site, const LinkNode& link) {
    const LinkClass sort = ClassifyLink(site, link);
    if (const char* name = LinkKindName(sort.kind)) return name;
    if (!sort.type || sort.type->desc.IsEmpty()) return "Unknown";
    return sort.type->desc.GetString();
}
