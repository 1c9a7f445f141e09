// End to end: sites that lie and trap, crawled within what the site's limits allow.
#include "FixtureCrawl.h"

#include <map>

namespace {

using namespace fixture;

// A site of one start page served from a folder of its own, beside the server's scripted cases.
class OnePageSite {
public:
    explicit OnePageSite(const std::string& page) {
        char pattern[] = "/tmp/linkmoor-hostile-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir + "/index.html", std::ios::binary) << page;
        std::ofstream(dir + "/routes.json") << R"({"routes": []})";
    }
    ~OnePageSite() { fs::remove_all(dir); }
    std::string Dir() const { return dir; }
    std::string Routes() const { return dir + "/routes.json"; }

private:
    std::string dir;
};

// A file's size is what arrived: a body cut short under its Content-Length counts the bytes that
// came, while a file fetched for its headers alone keeps the length announced.
TEST(HostileSite, SizeIsWhatArrived) {
    const std::string cut = "__case/body.html?size=120&declared=1000000&type=text/html";
    const std::map<std::string, long> sizes = {
        {cut, 120},
        {"__case/body.html?size=300&type=text/html", 300},
        {"__case/body.gif?size=500&type=image/gif", 500},
    };
    std::string page = "<html><body>";
    for (const auto& [name, size] : sizes)
        page += "<a href='/" + name + "'>x</a>";
    OnePageSite site(page + "</body></html>");
    Crawl crawl(Mode::Map, site.Dir(), site.Routes(), "/index.html",
                [](WebSiteSettings& settings) { settings.timeout = 5; });
    ASSERT_TRUE(crawl.server.Ok());
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        FileNode* file = crawl.Details(name.c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size, size);
    }
    EXPECT_EQ(crawl.Details(cut.c_str())->httpstatus, InetFile::kInetError)
        << "and the file is an error";
}

} // namespace
