// WebSite keywords: whether a page talks about what the site is restricted to.
#include "app/engine/model/EngineText.h"
#include "app/engine/model/MetaInfo.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/parse/HtmlScan.h"
#include "app/engine/parse/PageCharset.h"
#include "core/Ascii.h"

#include <cstring>
#include <string>

namespace {

void FoldCase(std::string& text) {
    for (char& c : text)
        c = AsciiToLower(c);
}

bool BeginsWithNoCase(const String& text, const char* prefix) {
    const char* value = text.GetString();
    return value && AsciiCompareNoCaseN(value, prefix, std::strlen(prefix)) == 0;
}

} // namespace

bool WebSite::SearchKeywords(FileNode* page, const char* body, bool isHTML,
                             CharsetDecoder* decoder) {
    if (!page || !body || keywords.count == 0) return false;

    std::string text;
    switch (settings.kwsearchtype) {
    case 0:
        if (!isHTML) return false;
        text = page->title.GetString() ? page->title.GetString() : "";
        break;
    case 1:
        if (!isHTML) return false;
        for (Node* n = page->MetaTags().head; n; n = n->next) {
            const String& value = static_cast<MetaInfo*>(n)->value;
            text += value.GetString() ? value.GetString() : "";
            text += "\r\n";
        }
        break;
    case 2:
        text = decoder ? decoder->ToUtf8(body) : body;
        break;
    default:
        break;
    }

    const bool foldCase = !settings.kwcasesensitive;
    if (foldCase) FoldCase(text);
    if (settings.kwsearchtype == 2 && isHTML && settings.kwstriphtml) StripHTML(text);

    long found = 0;
    for (Node* n = keywords.head; n; n = n->next) {
        const auto* keyword = static_cast<Keyword*>(n);
        std::string phrase = keyword->GetName() ? keyword->GetName() : "";
        if (foldCase) FoldCase(phrase);
        if (text.find(phrase) != std::string::npos)
            ++found;
        else if (keyword->mustexist)
            return false;
    }
    return found > 0;
}

bool WebSite::CheckURLKeywords(const char* pageUrl) {
    if (!pageUrl) return false;
    InetFile client(nullptr, InetFile::kDefaultBufferSize);
    PrepareClient(client);
    client.maxFileSize = settings.maxfilesize;
    client.GetBinaryFile(pageUrl, true, 0, 0);
    if (client.status != 200) return false;

    FileNode page(pageUrl);
    const bool isHTML = BeginsWithNoCase(client.mediaType, "text/html");
    const bool isText = BeginsWithNoCase(client.mediaType, "text/");
    const char* body = client.data ? client.data : "";
    // A body in UTF-16 or UTF-32 is read converted, as the crawl reads it.
    std::string wide;
    const bool converted = settings.usecharset && client.data &&
                           WideBodyAsUtf8(engine_text::Str(client.mediaType),
                                          {client.data, size_t(client.length)}, wide);
    if (converted) body = wide.c_str();
    const std::string lower = isHTML ? MakeScanCopy(body, std::strlen(body)) : std::string();
    CharsetDecoder decoder;
    if (settings.usecharset)
        decoder.Open(converted ? "utf-8"
                               : PageCharset(engine_text::Str(client.mediaType), body, lower));
    if (isHTML) {
        ParseTitleIn(decoder, body, lower.c_str(), page.title);
        ParseMetaTagsIn(decoder, body, lower.c_str(), &page);
    }
    return (isHTML || isText) && SearchKeywords(&page, body, isHTML, &decoder);
}
