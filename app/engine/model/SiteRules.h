// The rule records that steer a crawl: includes, excludes, default files, keywords, script events.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/List.h"

// The name is the include pattern.
class LINKMOOR_ENGINE_API IncludeFile : public NamedNode {
public:
    explicit IncludeFile(const char* name);
    ~IncludeFile() override;
};

// The name is the exclude pattern; rules made from robots.txt are never saved.
class LINKMOOR_ENGINE_API ExcludeFile : public NamedNode {
public:
    explicit ExcludeFile(const char* name, bool fromrobots = false);
    ~ExcludeFile() override;

    bool fromrobots;
};

// The name is a file name tried in each directory.
class LINKMOOR_ENGINE_API DefaultFile : public NamedNode {
public:
    explicit DefaultFile(const char* name);
    ~DefaultFile() override;
};

// The name is the phrase; without mustexist the phrase is optional.
class LINKMOOR_ENGINE_API Keyword : public NamedNode {
public:
    explicit Keyword(const char* name, bool mustexist = false);
    ~Keyword() override;

    bool mustexist;
};

// The name is the script routine to call.
class LINKMOOR_ENGINE_API ScriptEvent : public NamedNode {
public:
    explicit ScriptEvent(const char* name);
    ~ScriptEvent() override;

    long enabled = 1;
    long eventkind = 0;
    long filters = -1; // every file and link category
    String filefilter;
};
