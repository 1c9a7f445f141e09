// The text the HTTP tools make of an answer: server line, head section and page text, and the
// URL test that decides whether anything is fetched.
#include "app/engine/access/HttpProbe.h"

#include <gtest/gtest.h>

#include <string>

TEST(HttpProbe, PageTextCases) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    } const cases[] = {
        {"two nbsp between letters make one space", "<p>a&nbsp;&nbsp;b</p>", "a b"},
        {"markup only has no text", "<html><head><title></title></head><body><br></body></html>",
         ""},
        {"comments go, CR LF goes, paragraphs and rows start lines",
         "<title>T</title><!-- <p>hidden</p> -->\r\n<P>one<br>two<p>x<!--y-->z</p>"
         "<table><TR><td>c1</td><td>c2</TD></tr></table>",
         "T \r\none two\r\nxz\r\nc1 c2"},
        {"every copy of a comment goes in one round", "a<!--x-->b<!--x-->c", "abc"},
        {"options each on their own line", "<select><option>A</option><OPTION>B</OPTION></select>",
         "A\r\nB"},
        {"runs of spaces collapse and the ends are trimmed", "  \t a     b \r\n  ", "a b"},
        {"a comment never closed keeps the rest", "text<!-- open", "text<!-- open"},
        {"a tag never closed keeps the rest", "<b>x</b> if a < b", "x if a < b"},
        {"an empty page", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageText(c.body), c.text);
    }
}

TEST(HttpProbe, HeadSectionAndServerLine) {
    EXPECT_EQ(HeadSection("<html><head><meta name=\"a\"></head><body>x</body>"),
              "<head><meta name=\"a\"></head>");
    // Found in any case, returned in the page's own.
    EXPECT_EQ(HeadSection("<HTML><HEAD><TITLE>T</TITLE></HEAD>"), "<HEAD><TITLE>T</TITLE></HEAD>");
    EXPECT_EQ(HeadSection("<html><head><title>T</title>"), "");
    EXPECT_EQ(HeadSection("</head><body>"), "");

    EXPECT_EQ(ServerLine("HTTP/1.1 200 OK\r\nServer: Test/1.0\r\nDate: x\r\n\r\n"),
              "Server: Test/1.0\r");
    EXPECT_EQ(ServerLine("HTTP/1.1 200 OK\r\nDate: x\r\n"), "");
    EXPECT_EQ(ServerLine("HTTP/1.1 200 OK\r\nServer: cut"), "");
}

TEST(HttpProbe, OnlyURLsAreFetched) {
    for (const char* url : {"http://", "https://h.test/x", "ftp://h.test/", "mailto:a@b"})
        EXPECT_TRUE(LooksLikeUrl(url)) << url;
    for (const char* url : {"", "www.example.test", "://h", "1http://h", "c:\\file", "ht tp://h"})
        EXPECT_FALSE(LooksLikeUrl(url)) << url;
    EXPECT_EQ(RunHttpProbe(HttpProbeKind::PageText, "www.example.test"), "Invalid URL");
    // An FTP URL is a URL, but the page fetches speak plain HTTP only.
    EXPECT_EQ(RunHttpProbe(HttpProbeKind::PageText, "ftp://127.0.0.1:1/x").substr(0, 5), "1029 ");
    EXPECT_EQ(RunHttpProbe(HttpProbeKind::MetaTags, "https://127.0.0.1:1/x").substr(0, 5), "1029 ");
}
