// DelimitedText: fields, delimiters and lines of the text exports, quoted so nothing is lost.
#pragma once

#include "LinkmoorReportsExport.h"

#include <string>
#include <vector>

// One field of an export line. Texts the exports always quote stay quoted;
// any field that holds the delimiter, a quote or a line break is quoted too,
// with its quotes doubled, as RFC 4180 does.
struct ExportField {
    std::string value;
    bool quoted = false;
};

// The delimiter names offered for a file name, the default first: ".csv"
// offers ","; ".tab" "{tab}"; ".txt", ".asc" and a name without an
// extension "{tab}", "{space}", ",", "|"; anything else "none".
LINKMOOR_REPORTS_API std::vector<std::string> DelimiterChoices(const std::string& fileName);

// The characters of a delimiter name ("{tab}", "{space}", "none", ",", "|");
// false for an unknown name. "tab", "space" and "comma" are read too.
LINKMOOR_REPORTS_API bool DelimiterFromName(const std::string& name, std::string& delimiter);

// The field as written between delimiters.
LINKMOOR_REPORTS_API std::string QuoteField(const ExportField& field, const std::string& delimiter);

// The fields joined by the delimiter and ended by CR LF. Nothing is trimmed
// after the last field, so its data is kept whatever characters it ends in.
LINKMOOR_REPORTS_API std::string ExportLine(const std::vector<ExportField>& fields,
                                            const std::string& delimiter);
