// ReportPage: the HTML frame, style sheet and table pieces every report is built from.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Accumulates one report's text. Every line ends with CR LF. Callers pass
// plain text where a method says "text": it is escaped here; "html" is
// written as it is and must already be safe.
class ReportPage {
public:
    // Writes the head with title (text) and opens the body.
    explicit ReportPage(const std::string& title);

    // The big bold title and, below it, the small bold subtitle (text).
    void Heading(const std::string& title, const std::string& subtitle);
    void TableStart();
    void TableEnd();
    // A light grey row spanning six columns with bold text.
    void SectionRow(const std::string& text);
    // One row of column headings, each (width, heading text).
    void HeadingRow(const std::vector<std::pair<std::string, std::string>>& columns);
    // One row of ready-made cells (html).
    void Row(const std::vector<std::string>& cells);
    // Closes the body and hands the whole text back.
    std::string Finish();

    // ---- Cells; each returns one <td> line without its line end ----
    static std::string NumberCell(std::int64_t value);
    static std::string FormattedNumberCell(const std::string& html);
    static std::string LabelCell(const std::string& text);

private:
    void Line(const std::string& html);
    std::string text;
};

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
