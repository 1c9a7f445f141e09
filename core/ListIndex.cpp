// ListIndex: an ordered and a hashed set of nodes, both keyed by the nodes' own names.
#include "core/ListIndex.h"

#include "core/Ascii.h"
#include "core/List.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view NameOf(const Node* node) {
    const char* name = static_cast<const NamedNode*>(node)->GetName();
    return name ? std::string_view(name) : std::string_view();
}

// Folded bytes compare as unsigned, the order ByteCompare and AsciiCompareNoCase give.
int CompareFolded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(AsciiToLower(a[i]));
        const auto y = static_cast<unsigned char>(AsciiToLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareBytes(std::string_view a, std::string_view b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

ListIndex::ListIndex(bool sensitive, KeyFunction function)
    : caseSensitive(sensitive), keyFunction(function), ordered(Less{this}),
      hashed(0, Hash{this}, Equal{this}) {}

std::string_view ListIndex::KeyOf(const Node* node) const {
    std::string_view name = NameOf(node);
    return keyFunction ? keyFunction(name) : name;
}

int ListIndex::Compare(std::string_view a, std::string_view b) const {
    return caseSensitive ? CompareBytes(a, b) : CompareFolded(a, b);
}

bool ListIndex::Less::operator()(const Node* a, const Node* b) const {
    return index->Compare(index->KeyOf(a), index->KeyOf(b)) < 0;
}
bool ListIndex::Less::operator()(const Node* a, std::string_view b) const {
    return index->Compare(index->KeyOf(a), b) < 0;
}
bool ListIndex::Less::operator()(std::string_view a, const Node* b) const {
    return index->Compare(a, index->KeyOf(b)) < 0;
}

size_t ListIndex::Hash::operator()(const Node* node) const {
    return (*this)(index->KeyOf(node));
}
size_t ListIndex::Hash::operator()(std::string_view key) const {
    // FNV-1a over the bytes as the index compares them.
    uint64_t h = 14695981039346656037ull;
    if (index->caseSensitive) {
        for (char c : key)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    } else {
        for (char c : key)
            h = (h ^ static_cast<unsigned char>(AsciiToLower(c))) * 1099511628211ull;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

bool ListIndex::Equal::operator()(const Node* a, const Node* b) const {
    return (*this)(index->KeyOf(a), b);
}
bool ListIndex::Equal::operator()(const Node* a, std::string_view b) const {
    return (*this)(b, a);
}
bool ListIndex::Equal::operator()(std::string_view a, const Node* b) const {
    std::string_view key = index->KeyOf(b);
    if (a.size() != key.size()) return false;
    return index->caseSensitive ? a == key : CompareFolded(a, key) == 0;
}

void ListIndex::Add(Node* node) {
    // Before any equal key, as ordered insertion puts an equal name first.
    ordered.insert(ordered.lower_bound(KeyOf(node)), node);
    hashed.insert(node);
}

void ListIndex::Remove(Node* node) {
    // Found through its key: a name must not change while its node is indexed.
    const std::string_view key = KeyOf(node);
    auto [first, last] = hashed.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (*it == node) {
            hashed.erase(it);
            break;
        }
    }
    auto [from, to] = ordered.equal_range(key);
    for (auto it = from; it != to; ++it) {
        if (*it == node) {
            ordered.erase(it);
            break;
        }
    }
}

void ListIndex::Clear() {
    hashed.clear();
    ordered.clear();
}

Node* ListIndex::Find(std::string_view key, bool exact) const {
    auto [first, last] = hashed.equal_range(key);
    if (first == last) return nullptr;
    if (caseSensitive || !exact) return *first;
    for (auto it = first; it != last; ++it)
        if (KeyOf(*it) == key) return *it;
    return nullptr;
}

Node* ListIndex::FirstNotLess(std::string_view key) const {
    auto at = ordered.lower_bound(key);
    return at == ordered.end() ? nullptr : *at;
}
