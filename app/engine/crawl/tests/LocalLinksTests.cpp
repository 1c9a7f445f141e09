// Local copies: every link a page's copy is given leads to the file its target is saved as.
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/WebSite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Str(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

// A site rooted at http://h/a, localized below /tmp/web, with one page parsed from a body.
struct Localized {
    explicit Localized(bool parseparams = true) : site(&project, "http://h/a/", false) {
        project.localpath = "/tmp/web";
        site.settings.localizefiles = true;
        site.settings.parseparams = parseparams;
        auto* asp = new FileType(".asp");
        asp->mime = "text/html";
        types.AddKnownFileType(asp);
        auto* iso = new FileType(".iso");
        iso->parse = false;
        iso->download = false;
        types.AddKnownFileType(iso);
        site.globalfiletypes = &types;
    }

    // The text that stands in the copy where the page has href='link'.
    std::string Rewritten(const std::string& pageUrl, const std::string& link,
                          const std::string& base = "") {
        std::string body = "<html><head>";
        if (!base.empty()) body += "<base href='" + base + "'>";
        body += "</head><body><a href='" + link + "'>x</a></body></html>";
        page = site.AddFileNode(pageUrl.c_str());
        page->DropLinkPositions();
        site.httpclient.NewFileBuffer(body.size() + 1);
        std::memcpy(site.httpclient.data, body.c_str(), body.size() + 1);
        site.httpclient.length = static_cast<long>(body.size());
        site.ParseHTML(page);
        // Written as the save writes it, and read back.
        std::string copy;
        long from = 0;
        for (Node* n = page->LinkPositions().head; n; n = n->next) {
            auto* at = static_cast<LinkPosition*>(n);
            copy += body.substr(from, at->position - from) + at->GetName();
            from = at->position + at->length;
        }
        copy += body.substr(from);
        auto hrefOf = [&](const char* tag) {
            const size_t at = copy.find(tag);
            if (at == std::string::npos) return std::string();
            const size_t start = copy.find('\'', at) + 1;
            return copy.substr(start, copy.find('\'', start) - start);
        };
        copybase = hrefOf("<base href=");
        return hrefOf("<a href=");
    }

    // Where a browser opening the copy of pageUrl from disk goes for the link written in it.
    std::string Opened(const std::string& pageUrl, const std::string& written) {
        String pagePath;
        EXPECT_TRUE(site.GetLocalFilePath(pageUrl.c_str(), pagePath));
        fs::path folder = fs::path(Str(pagePath)).parent_path();
        if (!copybase.empty()) folder = (folder / copybase).parent_path();
        const std::string file = written.substr(0, written.find('#'));
        return (folder / file).lexically_normal().string();
    }

    Project project;
    FileTypeList types;
    WebSite site;
    FileNode* page = nullptr;
    std::string copybase;
};

TEST(LocalLinks, EveryLinkLeadsToItsSavedFile) {
    const struct Case {
        const char* page;
        const char* link;
        const char* written; // in the copy
        const char* target;  // the file it must open, as the crawl records it
        const char* base = "";
    } cases[] = {
        // A fragment may hold "/"; it says nothing of the file.
        {"http://h/a/b/p.htm", "vim/pattern.html#/", "vim/pattern.html#/",
         "http://h/a/b/vim/pattern.html"},
        {"http://h/a/b/p.htm", "os_os2.html#OS/2", "os_os2.html#OS/2", "http://h/a/b/os_os2.html"},
        {"http://h/a/b/p.htm", "/a/b/os_os2.html#OS/2", "os_os2.html#OS/2",
         "http://h/a/b/os_os2.html"},
        {"http://h/a/b/p.htm", "list.asp?id=1#a/b", "list.asp@id=1.htm#a/b",
         "http://h/a/b/list.asp?id=1"},
        // A folder opens its own page, the fragment after it.
        {"http://h/a/b/p.htm", "user-guide/", "user-guide/.htm", "http://h/a/b/user-guide/"},
        {"http://h/a/b/p.htm", "user-guide/#install", "user-guide/.htm#install",
         "http://h/a/b/user-guide/"},
        {"http://h/a/b/p.htm", "/a/about/release-notes/#maintenance-team",
         "../about/release-notes/.htm#maintenance-team", "http://h/a/about/release-notes/"},
        {"http://h/a/b/p.htm", "../", "../.htm", "http://h/a/"},
        {"http://h/a/b/p.htm", "./", "./.htm", "http://h/a/b/"},
        {"http://h/a/b/p.htm", "http://h/a/b", ".htm", "http://h/a/b"},
        {"http://h/a/b/p.htm", "guide/intro", "guide/intro/.htm", "http://h/a/b/guide/intro"},
        {"http://h/a/guide/intro", "next.htm", "../next.htm", "http://h/a/guide/next.htm"},
        {"http://h/a/guide/intro", "/a/guide/intro#top", ".htm#top", "http://h/a/guide/intro"},
        {"http://h/a/b/p.htm", "page.asp?x=1&y=2", "page.asp@x=1&y=2.htm",
         "http://h/a/b/page.asp?x=1&y=2"},
        // A base: the copy's base names the base's folder, and every other link starts there.
        {"http://h/a/b/p.htm", "q.htm", "q.htm", "http://h/a/x/q.htm", "http://h/a/x/"},
        {"http://h/a/b/p.htm", "/a/c/r.htm", "../c/r.htm", "http://h/a/c/r.htm", "http://h/a/x/"},
        {"http://h/a/b/p.htm", "http://h/a/x/s.htm#t", "s.htm#t", "http://h/a/x/s.htm",
         "http://h/a/x/"},
        {"http://h/a/b/p.htm", "/a/c/", "../c/.htm", "http://h/a/c/", "http://h/a/x/index.htm"},
        {"http://h/a/guide/intro", "/a/c/r.htm", "../c/r.htm", "http://h/a/c/r.htm",
         "http://h/a/x/"},
    };
    Localized l;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.link + " base " + c.base);
        const std::string written = l.Rewritten(c.page, c.link, c.base);
        EXPECT_EQ(written, c.written);
        String saved;
        ASSERT_TRUE(l.site.GetLocalFilePath(c.target, saved));
        EXPECT_EQ(l.Opened(c.page, written), Str(saved));
    }
}

// Links to names no file is saved under: parameters that are not recorded, and files of a type
// that is never downloaded, which the copy leaves on the web.
TEST(LocalLinks, NoLinkToANameNeverSaved) {
    Localized l(false);
    const std::string written = l.Rewritten("http://h/a/b/p.htm", "page.asp?x=1&y=2#top");
    EXPECT_EQ(written, "page.asp.htm#top");
    ASSERT_NE(l.site.FindFile("http://h/a/b/page.asp"), nullptr) << "the file recorded";
    String saved;
    ASSERT_TRUE(l.site.GetLocalFilePath("http://h/a/b/page.asp", saved));
    EXPECT_EQ(l.Opened("http://h/a/b/p.htm", written), Str(saved));
    EXPECT_EQ(l.Rewritten("http://h/a/b/p.htm", "/a/c/list.asp?x=1"), "../c/list.asp.htm");

    EXPECT_EQ(l.Rewritten("http://h/a/b/p.htm", "files/disc.iso"), "http://h/a/b/files/disc.iso");
    EXPECT_EQ(l.Rewritten("http://h/a/b/p.htm", "http://h/a/disc.iso"), "http://h/a/disc.iso");
}

} // namespace
