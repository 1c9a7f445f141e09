// LinkPosition: where a link stands in a page's text, for rewriting it locally.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

class LINKMOOR_ENGINE_API LinkPosition : public NamedNode {
public:
    static constexpr unsigned long kType = 4;

    LinkPosition(const char* name, long position, long length);
    ~LinkPosition() override;

    // Keeps a page's positions ascending: before the first greater position,
    // so links rewritten in list order never overlap.
    static void InsertOrdered(List& positions, LinkPosition* record);

    long position;
    long length;
};
