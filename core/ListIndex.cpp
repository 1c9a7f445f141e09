// ListIndex: a multimap of keys to nodes, plus each node's entry for removal.
#include "core/ListIndex.h"

#include "core/Ascii.h"
#include "core/List.h"

bool ListIndex::Less::operator()(const std::string& a, const std::string& b) const {
    return (caseSensitive ? ByteCompare(a.c_str(), b.c_str())
                          : AsciiCompareNoCase(a.c_str(), b.c_str())) < 0;
}

ListIndex::ListIndex(bool sensitive, KeyFunction function)
    : caseSensitive(sensitive), keyFunction(function), keys(Less{sensitive}) {}

std::string ListIndex::KeyOf(const char* name) const {
    if (!name) name = "";
    return keyFunction ? keyFunction(name) : std::string(name);
}

void ListIndex::Add(Node* node) {
    std::string key = KeyOf(static_cast<NamedNode*>(node)->GetName());
    // Before any equal key, as ordered insertion puts an equal name first.
    auto at = keys.insert(keys.lower_bound(key), {std::move(key), node});
    entries[node] = at;
}

void ListIndex::Remove(Node* node) {
    auto found = entries.find(node);
    if (found == entries.end()) return;
    keys.erase(found->second);
    entries.erase(found);
}

void ListIndex::Clear() {
    keys.clear();
    entries.clear();
}

Node* ListIndex::Find(const std::string& key, bool exact) const {
    auto [first, last] = keys.equal_range(key);
    if (first == last) return nullptr;
    if (caseSensitive || !exact) return first->second;
    for (auto it = first; it != last; ++it)
        if (it->first == key) return it->second;
    return nullptr;
}

Node* ListIndex::FirstNotLess(const std::string& key) const {
    auto at = keys.lower_bound(key);
    return at == keys.end() ? nullptr : at->second;
}
