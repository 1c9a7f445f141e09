// Page scanning fuzzer: arbitrary bytes as the body of an HTML page and of a text file of a site.
#include "app/engine/FileType.h"
#include "app/engine/HtmlScan.h"
#include "app/engine/SiteRules.h"
#include "app/engine/WebSite.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

FileTypeList& KnownTypes() {
    static FileTypeList* types = [] {
        auto* list = new FileTypeList;
        const struct {
            const char* ext;
            unsigned long category;
            bool parse;
        } known[] = {
            {".htm", FileType::kText, true},         {".html", FileType::kText, true},
            {".css", FileType::kText, false},        {".js", FileType::kText, false},
            {".gif", FileType::kImage, false},       {".jpg", FileType::kImage, false},
            {".pdf", FileType::kApplication, false},
        };
        for (const auto& k : known) {
            auto* type = new FileType(k.ext);
            type->type = k.category;
            type->parse = k.parse;
            list->AddKnownFileType(type);
        }
        return list;
    }();
    return *types;
}

} // namespace

// The first byte picks the site's switches so that every pass and keyword
// mode is reached; the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;

    WebSite site(nullptr, "http://h/a/", false);
    site.globalfiletypes = &KnownTypes();
    WebSiteSettings& s = site.settings;
    s.missingquotes = flags & 1;
    s.parseforms = flags & 2;
    s.parselinkinfo = !(flags & 4);
    s.discardedlinks = true;
    s.detailedlinks = flags & 8;
    s.localizefiles = flags & 16;
    s.kwsearchtype = (flags >> 5) & 3;
    s.kwstriphtml = flags & 128;
    if (flags & 32) {
        site.keywords.AddTail(new Keyword("apple", flags & 64));
        site.keywords.AddTail(new Keyword("pear"));
    }

    if (site.httpclient.NewFileBuffer(size + 1) != 0) return 0;
    std::memcpy(site.httpclient.data, data, size);
    site.httpclient.data[size] = '\0';
    site.httpclient.length = static_cast<long>(size);

    FileNode* page = site.AddFileNode("http://h/a/b/index.htm");
    site.ParseHTML(page);
    FileNode* text = site.AddFileNode("http://h/a/b/notes.txt");
    site.ParseText(text);

    // The stripping the keyword test does, on the raw bytes as well.
    std::string raw(reinterpret_cast<const char*>(data), size);
    StripHTML(raw);
    return 0;
}
