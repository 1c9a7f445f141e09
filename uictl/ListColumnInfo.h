// ListColumnInfo: the description of one column of the list views and the property grid.
#pragma once

#include "ORVMFCExport.h"
#include "core/List.h"

// Column alignments and editor kinds as the lists and the grid use them.
enum : long { kColumnLeft = 0, kColumnRight = 1, kColumnCentre = 2 };
enum : unsigned long { kEditText = 0, kEditNumber = 1, kEditChoice = 2 };

// The node's name is the heading; the editor kind lives in the node's type so
// the column list can be searched by kind like any other list.
class ORVMFC_API ListColumnInfo : public NamedNode {
public:
    // choices is only read for kEditChoice columns: NamedNodes whose name is
    // the text shown and whose priority is the value reported. It is not owned.
    ListColumnInfo(const char* name, long width, long format, bool editable, unsigned long kind,
                   List* choices);
    ~ListColumnInfo() override;

    unsigned long Kind() const { return type; }

    long width;
    long format;
    bool editable;
    List* data;
};
