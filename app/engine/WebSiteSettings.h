// WebSiteSettings: everything that steers how one web site is crawled and saved.
#pragma once

#include "LinkmoorEngineExport.h"
#include "core/String.h"

// Field names are the attribute names of the project file.
struct LINKMOOR_ENGINE_API WebSiteSettings {
    static const char* const kDefaultUserAgent;

    WebSiteSettings();

    bool sortqueue = true;
    long maxfiles = 100000;
    long maxminutes = 0;
    long maxlinklevel = -1;
    long maxerrors = 0;
    bool downloadfiles = true;
    bool localizefiles = true;
    bool downloadexternalimages = false;
    bool autowebsites = false;
    long downloaddelay = 0;
    bool overwritefiles = true;
    bool checkdate = true;
    long maxfilesize = 1048576;
    bool parsesrc = true;
    bool parsegfx = true;
    bool parseforms = false;
    bool parsescript = true;
    bool missingquotes = false;
    bool parseparams = true;
    bool casesensitiveurls = false;
    bool savemetatags = true;
    bool checklocallinks = false;
    bool checkexternallinks = false;
    bool savelinks = true;
    bool discardedlinks = false;
    bool detailedlinks = false;
    bool parselinkinfo = true;
    long timeout = 0;
    long retries = 0;
    bool obeyrobots = true;
    bool allowredirects = true;
    bool saveserverresponse = true;
    String useragent;
    String username;
    String password;
    bool writelog = true;
    bool appendlog = false;
    bool unloadwhendone = false;
    long kwsearchtype = 0;
    bool kwcasesensitive = false;
    bool kwstriphtml = false;
    bool kwautowebsites = true;
    // Bounds against crawler traps, links that grow without end (0: no limit). A longer URL,
    // or one whose path holds any one segment more often, is discarded.
    long maxurllength = 2048;
    long maxpathrepeat = 3;
};
