// MetaInfo: a name and value pair, a meta tag or a response header.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

class LINKMOOR_ENGINE_API MetaInfo : public NamedNode {
public:
    MetaInfo(const char* name, const char* value);
    ~MetaInfo() override;

    String value;
};
