// Escaping and link safety, alone and across every report of the fixture project.
#include "ReportFixture.h"

#include "app/reports/HtmlText.h"
#include "app/reports/Reports.h"

TEST(HtmlText, EscapesEveryMarkupCharacter) {
    EXPECT_EQ(EscapeHtml("<a href='x'>\"&\"</a>"),
              "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
    EXPECT_EQ(EscapeHtml("plain text/ä"), "plain text/ä");
    EXPECT_EQ(EscapeHtml(static_cast<const char*>(nullptr)), "");
}

TEST(HtmlText, LinksOnlyWebAndMailSchemes) {
    struct Case {
        const char* url;
        bool linkable;
    } cases[] = {
        {"http://a.com/", true},    {"HTTPS://a.com/x", true},
        {"mailto:joe@a.com", true}, {"javascript:alert(1)", false},
        {"JavaScript:x", false},    {"data:text/html,x", false},
        {" http://a.com", false},   {"ftp://a.com/", false},
        {"page.htm", false},        {"http://", false},
        {"vbscript:msgbox", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLinkableUrl(c.url), c.linkable) << c.url;
    EXPECT_EQ(HtmlLink("javascript:alert('x')", "javascript:alert('x')"),
              "javascript:alert(&#39;x&#39;)");
    EXPECT_EQ(HtmlLink("http://a.com/a'b", "a'b"), "<a href='http://a.com/a&#39;b'>a&#39;b</a>");
}

class ReportEscaping : public ReportFixture {};

// Whatever a server or page supplied, no report carries it as live markup.
TEST_F(ReportEscaping, NoReportCarriesRawMarkupFromTheWeb) {
    for (int k = 0; k < kReportKindCount; ++k) {
        const ReportKindInfo& info = ReportKinds()[k];
        const std::string html = BuildReport(*project, info.kind, {});
        EXPECT_EQ(html.find("<script"), std::string::npos) << info.cliName;
        EXPECT_EQ(html.find("<rule>"), std::string::npos) << info.cliName;
        EXPECT_EQ(html.find("<us>"), std::string::npos) << info.cliName;
        EXPECT_EQ(html.find("'onmouseover"), std::string::npos) << info.cliName;
        EXPECT_EQ(html.find("href='javascript"), std::string::npos) << info.cliName;
    }
    const std::string discarded = BuildReport(*project, ReportKind::kDiscardedLinks, {});
    EXPECT_NE(discarded.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(discarded.find("Excluded by &lt;rule&gt; &quot;*.cgi&quot;"), std::string::npos);
    const std::string links = BuildReport(*project, ReportKind::kLinks, {});
    EXPECT_NE(links.find("<a href='http://other.org/a&#39;onmouseover=&#39;alert(1)'>"),
              std::string::npos);
    // A script link is shown, never linked.
    EXPECT_NE(links.find("<td class='SMALLBODY' nowrap>javascript:alert(&#39;x&#39;)</td>"),
              std::string::npos);
}

TEST_F(ReportEscaping, ProjectAndSiteNamesAreEscapedInHeadings) {
    project->projectname = "A&B <Co>";
    const std::string html = BuildReport(*project, ReportKind::kProjectSummary, {});
    EXPECT_NE(html.find("<small><b>A&amp;B &lt;Co&gt; Project</b></small></p>"), std::string::npos);
}
