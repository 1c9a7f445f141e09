// DirListing: the HTML listing of a local folder and the find highlighting of a served page.
#pragma once

#include "LinkmoorServerExport.h"
#include "RequestContext.h"

#include <string>

class LINKMOOR_SERVER_API DirListing {
public:
    static constexpr const char* kHighlight = "<span style='background-color: #FFFF00'>%s</span>";

    // path is the request path as the browser sent it, decoded; folder the
    // local folder it names. Names from the disk and the path are escaped.
    static void ListDirectory(const RequestContext* context, const std::string& path,
                              const std::string& folder, std::string& out);
    // Wraps every occurrence of find outside tags in the highlight markup.
    static void Highlight(std::string& text, const std::string& find, bool caseSensitive);
    static bool IsInsideTag(const std::string& text, size_t position);
};
