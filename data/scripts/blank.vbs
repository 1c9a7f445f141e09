' Linkmoor Spider script events in VBScript. Bind a routine to an event in the web site's settings;
' each routine below is empty and returns 0, which lets the crawl go on as if there were no script.

' ONSTART: called when the site starts a session; the result is only logged.
Function OnStart(rootUrl, projectFolder, todoFile)
    OnStart = 0
End Function

' ONRESUME: called when a run finds the site not yet mapping (after ONSTART, or on continuing); the result is only logged.
Function OnResume(rootUrl, projectFolder, todoFile)
    OnResume = 0
End Function

' ONPAUSE: called when the crawl ends paused, also by the time limit; the result is only logged.
Function OnPause()
    OnPause = 0
End Function

' ONDONE: called when the crawl ends with its session or the whole site done; the result is only logged.
Function OnDone()
    OnDone = 0
End Function

' ONFILE: called before a file is processed; 0 processes it, 1 skips it and stops the crawl, any other number skips it.
Function OnFile(rootUrl, fileUrl)
    OnFile = 0
End Function

' ONFILEPROCESSED: called after a file was processed successfully; 1 stops the crawl after this file.
Function OnFileProcessed(rootUrl, fileUrl, httpStatus, content, size, localPath)
    OnFileProcessed = 0
End Function

' ONLINK: called before a link found on a page is handled; 0 handles it, 1 ignores it and stops the crawl, any other number ignores it.
Function OnLink(rootUrl, page, link)
    OnLink = 0
End Function

' ONLINKPROCESSED: called after a link was recorded; 1 stops the crawl.
Function OnLinkProcessed(rootUrl, page, linkUrl, serviceType, external)
    OnLinkProcessed = 0
End Function

' ONWEBSITE: called before a web site is created for an external link; 0 creates it, 1 does not and stops the crawl, any other number does not.
Function OnWebSite(siteUrl)
    OnWebSite = 0
End Function
