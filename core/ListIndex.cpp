// ListIndex: a multimap of keys to nodes, plus each node's entry for removal.
#include "core/ListIndex.h"

#include "core/Ascii.h"
#include "core/List.h"

ListIndex::ListIndex(bool sensitive, KeyFunction function)
    : caseSensitive(sensitive), keyFunction(function) {}

std::string ListIndex::Stored(const std::string& key) const {
    if (caseSensitive) return key;
    std::string folded = key;
    for (char& c : folded)
        c = AsciiToLower(c);
    return folded;
}

std::string ListIndex::KeyOf(const char* name) const {
    if (!name) name = "";
    return keyFunction ? keyFunction(name) : std::string(name);
}

void ListIndex::Add(Node* node) {
    std::string key = Stored(KeyOf(static_cast<NamedNode*>(node)->GetName()));
    // Before any equal key, as ordered insertion puts an equal name first.
    auto at = keys.insert(keys.lower_bound(key), {std::move(key), node});
    hashed.emplace(std::string_view(at->first), node);
}

void ListIndex::Remove(Node* node) {
    // Found through its key: a name must not change while its node is indexed.
    std::string stored = Stored(KeyOf(static_cast<NamedNode*>(node)->GetName()));
    auto [first, last] = hashed.equal_range(std::string_view(stored));
    for (auto it = first; it != last; ++it) {
        if (it->second == node) {
            hashed.erase(it);
            break;
        }
    }
    auto [from, to] = keys.equal_range(stored);
    for (auto it = from; it != to; ++it) {
        if (it->second == node) {
            keys.erase(it);
            break;
        }
    }
}

void ListIndex::Clear() {
    hashed.clear();
    keys.clear();
}

Node* ListIndex::Find(const std::string& key, bool exact) const {
    std::string stored = Stored(key);
    auto [first, last] = hashed.equal_range(std::string_view(stored));
    if (first == last) return nullptr;
    if (caseSensitive || !exact) return first->second;
    for (auto it = first; it != last; ++it)
        if (KeyOf(static_cast<NamedNode*>(it->second)->GetName()) == key) return it->second;
    return nullptr;
}

Node* ListIndex::FirstNotLess(const std::string& key) const {
    auto at = keys.lower_bound(Stored(key));
    return at == keys.end() ? nullptr : at->second;
}
