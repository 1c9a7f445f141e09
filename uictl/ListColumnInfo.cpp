// ListColumnInfo: a plain record; the lists own it, never its choice list.
#include "ListColumnInfo.h"

ListColumnInfo::ListColumnInfo(const char* name, long width_, long format_, bool editable_,
                               unsigned long kind, List* choices)
    : NamedNode(name), width(width_), format(format_), editable(editable_), data(choices) {
    type = kind;
}

ListColumnInfo::~ListColumnInfo() = default;
