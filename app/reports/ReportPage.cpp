// ReportPage: head, heading and table blocks shared by all reports.
#include "app/reports/ReportPage.h"

#include "app/reports/HtmlText.h"

#include <cstdarg>
#include <cstdio>

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

ReportPage::ReportPage(const std::string& title) {
    Line("<html>");
    Line("<head>");
    Line("<title>" + EscapeHtml(title) + "</title>");
    Line("<style>");
    Line(".BIGBODY {FONT-SIZE: 12pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}");
    Line(".NORMBODY {FONT-SIZE: 10pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}");
    Line(".SMALLBODY {FONT-SIZE: 8pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}");
    Line("A {COLOR: #203870; FONT-FAMILY: Verdana, Arial; TEXT-DECORATION: none;}");
    Line("A:visited {COLOR: #203870; FONT-FAMILY: Verdana, Arial; TEXT-DECORATION: none;}");
    Line("A:hover {COLOR: steelblue; FONT-FAMILY: Verdana, Arial; TEXT-DECORATION: underline;}");
    Line("TD {FONT-SIZE: 10pt; COLOR: #000000; FONT-FAMILY: Verdana, Arial;}");
    Line("</style>");
    Line("</head>");
    Line("<body>");
}

void ReportPage::Line(const std::string& html) {
    text += html;
    text += "\r\n";
}

void ReportPage::Heading(const std::string& title, const std::string& subtitle) {
    Line("<p class='BIGBODY'><b>" + EscapeHtml(title) + "</b><br>");
    Line("<small><b>" + EscapeHtml(subtitle) + "</b></small></p>");
}

void ReportPage::TableStart() {
    Line("<table border='1' cellpadding='4' cellspacing='0' style='border-collapse: collapse' "
         "bordercolor='#F4F4F4' width='100%'>");
}

void ReportPage::TableEnd() {
    Line("</table>");
    Line("<br>");
}

void ReportPage::SectionRow(const std::string& label) {
    Row({"<td class='SMALLBODY' bgcolor='#f4f4f4' colspan='6'><b>" + EscapeHtml(label) +
         "</b></td>"});
}

void ReportPage::HeadingRow(const std::vector<std::pair<std::string, std::string>>& columns) {
    std::vector<std::string> cells;
    for (const auto& [width, heading] : columns)
        cells.push_back("<td nowrap class='SMALLBODY' style='border-bottom: 2px inset #CCCCCC' "
                        "bgcolor='#29518c' width='" +
                        width + "' align='center'><font color='#ffffff'><b>" + EscapeHtml(heading) +
                        "</b></font></td>");
    Row(cells);
}

void ReportPage::Row(const std::vector<std::string>& cells) {
    std::string row = "<tr>\r\n";
    for (const std::string& cell : cells)
        row += cell + "\r\n";
    row += "</tr>";
    Line(row);
}

std::string ReportPage::Finish() {
    Line("</body>");
    Line("</html>");
    return std::move(text);
}

std::string ReportPage::NumberCell(std::int64_t value) {
    return FormatText("<td class='SMALLBODY' align='right'>%lld</td>",
                      static_cast<long long>(value));
}

std::string ReportPage::FormattedNumberCell(const std::string& html) {
    return "<td class='SMALLBODY' align='right'>" + html + "</td>";
}

std::string ReportPage::LabelCell(const std::string& label) {
    return "<td nowrap class='SMALLBODY'>" + EscapeHtml(label) + "</td>";
}
