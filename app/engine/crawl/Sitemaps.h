// Sitemaps: the URLs a server lists for crawlers (the Sitemap: lines of its robots.txt and its
// /sitemap.xml, sitemap indexes and gzip included), queued as links of the site.
#pragma once

#include "LinkmoorEngineExport.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class WebSite;

namespace sitemaps {

// Bounds against hostile or broken sitemaps: an inflated body larger than this is dropped whole
// (a zip bomb inflates a thousandfold); no more sitemaps than this are read in one run, counting
// those an index names; a sitemap's URLs beyond the protocol's own limit are left out.
constexpr size_t kMaxBodyBytes = 50u << 20;
constexpr long kMaxSitemaps = 50;
constexpr size_t kMaxUrlsPerSitemap = 50000;

struct Listing {
    bool index = false; // a <sitemapindex>: the URLs are further sitemaps
    std::vector<std::string> urls;
};

// The <loc> of every <url> of a urlset, or of every <sitemap> of an index, with the XML escapes
// decoded and blanks trimmed; a <loc> nested deeper (an image's or a video's) is not a page of
// the list. A body that does not begin with "<" is a text sitemap: one URL a line. Read without
// an XML library, so that a broken file yields what it can: no entity is declared or expanded
// beyond XML's own, and nothing outside the body is read.
LINKMOOR_ENGINE_API Listing ScanSitemap(std::string_view body, size_t maxUrls = kMaxUrlsPerSitemap);

// Does the body begin as gzip does?
LINKMOOR_ENGINE_API bool IsGzip(std::string_view body);
// Inflates every member of a gzip body into out; false when it is damaged or cut short, or when it
// would inflate beyond limit bytes.
LINKMOOR_ENGINE_API bool Gunzip(std::string_view body, size_t limit, std::string& out);

// The values of the Sitemap: lines of a robots.txt, as written.
LINKMOOR_ENGINE_API std::vector<std::string> RobotsSitemaps(std::string_view robots);

} // namespace sitemaps

// Reads the sitemaps of the site's server and hands each URL they list that lies within the site to
// link processing, as a link of the start page: the site's rules, robots.txt's among them, and
// its level limit apply (the URLs are at level 1). Sitemaps are read only from the site's own
// server, over http or https; URLs outside the site are discarded. What they list takes room in
// the site's queue like any page's links, and reading stops once the queue is full. Returns the
// number of URLs handed on.
LINKMOOR_ENGINE_API long ReadSitemaps(WebSite& site);
