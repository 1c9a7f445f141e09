// SiteObserver: the engine's one way of telling a front end what happens during a crawl.
#pragma once

#include "LinkmoorEngineExport.h"

class SiteFile;
class WebSite;

// Called on the thread where the event happens, usually a site's worker; the
// call returns once the front end has handled it. A front end must therefore
// never wait for a worker while it handles one of these. The site has published
// its snapshot before every report but a log line; a front end that takes a
// report to another thread takes site->id with it and reads the snapshot there,
// never the site itself.
class LINKMOOR_ENGINE_API SiteObserver {
public:
    virtual ~SiteObserver();
    virtual void SiteStateChanged(WebSite* site);
    virtual void FileProcessed(WebSite* site, SiteFile* entry);
    virtual void LogLineWritten(WebSite* site);
    virtual void WebSiteCreated(WebSite* created);
};
