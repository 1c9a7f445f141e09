// JsonText: texts and objects of the JSON Lines exports, always valid UTF-8.
#pragma once

#include "LinkmoorReportsExport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON string of text, quotes included. Texts a crawl keeps may hold bytes that are no UTF-8
// (a page read without its character set): each such sequence becomes U+FFFD, so every line a
// JSON reader takes is valid. Control characters, the quote and the backslash are escaped.
LINKMOOR_REPORTS_API std::string JsonString(std::string_view text);

// One member of a JSON object: its key and its value, a string or a whole number.
struct JsonMember {
    std::string key;
    std::string text;
    std::int64_t number = 0;
    bool isNumber = false;
};

LINKMOOR_REPORTS_API JsonMember JsonText(std::string key, std::string text);
LINKMOOR_REPORTS_API JsonMember JsonNumber(std::string key, std::int64_t number);

// {"key":value,...} and a line feed: one line of JSON Lines.
LINKMOOR_REPORTS_API std::string JsonLine(const std::vector<JsonMember>& members);
