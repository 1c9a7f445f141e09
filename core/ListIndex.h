// ListIndex: an ordered name index kept beside a List so lookups and ordered insertion skip the
// walk.
#pragma once

#include "ORVCoreExport.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

class Node;

// Keys are node names, or what a key function makes of them (for lists whose
// names are compared in a reduced form). The index orders keys with the same
// comparison as the list's ordered insertion, case-sensitive or ASCII folded.
class ORVCORE_API ListIndex {
public:
    using KeyFunction = std::string (*)(const char* name);

    ListIndex(bool caseSensitive, KeyFunction keyFunction);
    ListIndex(const ListIndex&) = delete;
    ListIndex& operator=(const ListIndex&) = delete;

    std::string KeyOf(const char* name) const;
    void Add(Node* node);
    void Remove(Node* node);
    void Clear();

    // A node whose key equals key: under the index's own rule, or exactly
    // when caseSensitive is asked of a case-folded index. Null when none.
    Node* Find(const std::string& key, bool caseSensitive) const;
    // The node with the smallest key not less than key, or null.
    Node* FirstNotLess(const std::string& key) const;

    const bool caseSensitive;
    const KeyFunction keyFunction;

private:
    // Keys of a case-folded index are stored folded, so plain byte order
    // (memcmp, as ByteCompare and AsciiCompareNoCase order) does the work.
    std::string Stored(const std::string& key) const;
    using Map = std::multimap<std::string, Node*>;
    // Order, for ordered insertion.
    Map keys;
    // Equality, for lookups that a large list answers without a tree walk;
    // its views point into the keys of `keys`.
    std::unordered_multimap<std::string_view, Node*> hashed;
};
