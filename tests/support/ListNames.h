// The names of a list's nodes in list order, for comparing lists in tests.
#pragma once

#include "core/List.h"

#include <string>
#include <vector>

inline std::vector<std::string> Names(const List& list) {
    std::vector<std::string> names;
    for (Node* n = list.head; n; n = n->next)
        names.push_back(static_cast<NamedNode*>(n)->GetName());
    return names;
}
