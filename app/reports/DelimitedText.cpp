// DelimitedText: delimiter choices and RFC 4180 quoting for the exports.
#include "app/reports/DelimitedText.h"

#include "core/Ascii.h"

std::vector<std::string> DelimiterChoices(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    std::string ext = ".txt";
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = fileName.substr(dot);
    for (char& c : ext)
        c = AsciiToLower(c);
    if (ext == ".csv") return {","};
    if (ext == ".tab") return {"{tab}"};
    if (ext == ".txt" || ext == ".asc") return {"{tab}", "{space}", ",", "|"};
    return {"none"};
}

bool DelimiterFromName(const std::string& name, std::string& delimiter) {
    if (name == "{tab}" || name == "tab" || name == "\t") {
        delimiter = "\t";
    } else if (name == "{space}" || name == "space" || name == " ") {
        delimiter = " ";
    } else if (name == "," || name == "comma") {
        delimiter = ",";
    } else if (name == "|") {
        delimiter = "|";
    } else if (name == "none") {
        delimiter.clear();
    } else {
        return false;
    }
    return true;
}

std::string QuoteField(const ExportField& field, const std::string& delimiter) {
    bool quote = field.quoted || field.value.find_first_of("\"\r\n") != std::string::npos;
    if (!delimiter.empty() && field.value.find_first_of(delimiter) != std::string::npos)
        quote = true;
    if (!quote) return field.value;
    std::string out = "\"";
    for (char c : field.value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string ExportLine(const std::vector<ExportField>& fields, const std::string& delimiter) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += delimiter;
        line += QuoteField(fields[i], delimiter);
    }
    line += "\r\n";
    return line;
}
