// LinkReports: the links, broken links, external links, discarded links and e-mail reports.
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/WebSite.h"
#include "app/reports/HtmlText.h"
#include "app/reports/LinkTypeText.h"
#include "app/reports/ReportBuilders.h"
#include "inet/InetFile.h"

namespace {

std::string Text(const String& s) {
    return s.GetString() ? s.GetString() : "";
}

struct LinkReportShape {
    const char* section; // after the site's name
    const char* footer;  // "%ld ..."
    bool discarded;      // rows from the discarded list, without date and status
};

LinkReportShape ShapeOf(ReportKind kind) {
    switch (kind) {
    case ReportKind::kBrokenLinks:
        return {" Broken Links", "%ld Links", false};
    case ReportKind::kExternalLinks:
        return {" External Links", "%ld Links", false};
    case ReportKind::kDiscardedLinks:
        return {" Discarded Links", "%ld Links", true};
    case ReportKind::kEmailAddresses:
        return {" Email Addresses", "%ld Email Addresses", false};
    default:
        return {" Links", "%ld Links", false};
    }
}

bool Wanted(ReportKind kind, const LinkNode& link) {
    switch (kind) {
    case ReportKind::kBrokenLinks:
        return link.status != 0 && link.status != 200;
    case ReportKind::kExternalLinks:
        return link.external;
    case ReportKind::kEmailAddresses:
        return link.servicetype == InetFile::kServiceMailto;
    default:
        return true;
    }
}

void Headings(ReportPage& page, ReportKind kind) {
    if (kind == ReportKind::kEmailAddresses)
        page.HeadingRow({{"40%", "Email Address"}, {"10%", "Count"}, {"60%", "Info"}});
    else if (kind == ReportKind::kDiscardedLinks)
        page.HeadingRow({{"50%", "Link"}, {"10%", "Count"}, {"10%", "Type"}, {"30%", "Info"}});
    else
        page.HeadingRow({{"50%", "Link"},
                         {"10%", "Count"},
                         {"10%", "Type"},
                         {"10%", "Processed"},
                         {"10%", "Status"},
                         {"10%", "Info"}});
}

std::string Cell(const std::string& attributes, const std::string& html) {
    return "<td class='SMALLBODY'" + attributes + ">" + (html.empty() ? "&nbsp;" : html) + "</td>";
}

void LinkRow(ReportPage& page, ReportKind kind, const WebSite& site, const LinkNode& link) {
    const std::string url = Text(link.name);
    const std::string countCell = Cell(" align='right' nowrap", FormatText("%d", link.count));
    const std::string infoCell = Cell(" nowrap", EscapeHtml(Text(link.info)));
    if (kind == ReportKind::kEmailAddresses) {
        page.Row({Cell(" nowrap", HtmlLink(url, url)), countCell, infoCell});
        return;
    }
    std::string shown = url;
    if (link.servicetype == InetFile::kServiceHttp || link.servicetype == InetFile::kServiceHttps) {
        String relative;
        InetFile::StripRoot(url.c_str(), site.rooturl.GetString(), relative);
        shown = Text(relative);
    }
    // An external link shown whole keeps its target; one shown relative to
    // the root is only as good as its text, as the link lists show it.
    const std::string target = link.external ? shown : url;
    std::vector<std::string> cells = {Cell(" nowrap", HtmlLink(target, shown)), countCell,
                                      Cell(" nowrap", EscapeHtml(LinkTypeText(site, link)))};
    if (kind != ReportKind::kDiscardedLinks) {
        cells.push_back(Cell(" align='right' nowrap", EscapeHtml(Text(link.date))));
        cells.push_back(Cell(" align='center' nowrap", StatusHtml(link.status)));
    }
    cells.push_back(infoCell);
    page.Row(cells);
}

} // namespace

void BuildLinkReport(ReportPage& page, ReportKind kind, const std::vector<const WebSite*>& sites) {
    const LinkReportShape shape = ShapeOf(kind);
    for (const WebSite* site : sites) {
        page.TableStart();
        page.SectionRow(Text(site->name) + shape.section);
        Headings(page, kind);
        long rows = 0;
        const List& list = shape.discarded ? site->discardedlist : site->linkslist;
        for (const Node* n = list.head; n; n = n->next) {
            const auto* link = static_cast<const LinkNode*>(n);
            if (!Wanted(kind, *link)) continue;
            LinkRow(page, kind, *site, *link);
            ++rows;
        }
        page.SectionRow(FormatText(shape.footer, rows));
        page.TableEnd();
    }
}
