// ListIndex: an ordered name index kept beside a List so lookups and ordered insertion skip the
// walk.
#pragma once

#include "ORVCoreExport.h"

#include <cstddef>
#include <set>
#include <string_view>
#include <unordered_set>

class Node;

// Keys are node names, or the part of them a key function picks (for lists whose names are
// compared in a reduced form). The index orders keys with the same comparison as the list's
// ordered insertion, case-sensitive or ASCII folded. It keeps no copy of a key: it reads the
// nodes' names, so a name must not change while its node is indexed.
class ORVCORE_API ListIndex {
public:
    // The key within a name: a part of the name itself, never new text.
    using KeyFunction = std::string_view (*)(std::string_view name);

    ListIndex(bool caseSensitive, KeyFunction keyFunction);
    ListIndex(const ListIndex&) = delete;
    ListIndex& operator=(const ListIndex&) = delete;

    std::string_view KeyOf(const Node* node) const;
    void Add(Node* node);
    void Remove(Node* node);
    void Clear();

    // A node whose key equals key: under the index's own rule, or exactly
    // when caseSensitive is asked of a case-folded index. Null when none.
    Node* Find(std::string_view key, bool caseSensitive) const;
    // The node with the smallest key not less than key, or null.
    Node* FirstNotLess(std::string_view key) const;

    const bool caseSensitive;
    const KeyFunction keyFunction;

private:
    struct Less {
        const ListIndex* index;
        using is_transparent = void;
        bool operator()(const Node* a, const Node* b) const;
        bool operator()(const Node* a, std::string_view b) const;
        bool operator()(std::string_view a, const Node* b) const;
    };
    // Not noexcept, so the table keeps each node's hash and a lookup compares names only
    // when the hashes agree: a name is a cache miss away.
    struct Hash {
        const ListIndex* index;
        using is_transparent = void;
        size_t operator()(const Node* node) const;
        size_t operator()(std::string_view key) const;
    };
    struct Equal {
        const ListIndex* index;
        using is_transparent = void;
        bool operator()(const Node* a, const Node* b) const;
        bool operator()(const Node* a, std::string_view b) const;
        bool operator()(std::string_view a, const Node* b) const;
    };
    int Compare(std::string_view a, std::string_view b) const;
    // Order, for ordered insertion.
    std::multiset<Node*, Less> ordered;
    // Equality, for lookups that a large list answers without a tree walk.
    std::unordered_multiset<Node*, Hash, Equal> hashed;
};
