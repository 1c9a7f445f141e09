// Linkmoor Spider script events in JScript. Bind a routine to an event in the web site's settings;
// each routine below is empty and returns 0, which lets the crawl go on as if there were no script.

// ONSTART: called when the site starts a session; the result is only logged.
function OnStart(rootUrl, projectFolder, todoFile) {
    return 0;
}

// ONRESUME: called when a run finds the site not yet mapping (after ONSTART, or on continuing); the result is only logged.
function OnResume(rootUrl, projectFolder, todoFile) {
    return 0;
}

// ONPAUSE: called when the crawl ends paused, also by the time limit; the result is only logged.
function OnPause() {
    return 0;
}

// ONDONE: called when the crawl ends with its session or the whole site done; the result is only logged.
function OnDone() {
    return 0;
}

// ONFILE: called before a file is processed; 0 processes it, 1 skips it and stops the crawl, any other number skips it.
function OnFile(rootUrl, fileUrl) {
    return 0;
}

// ONFILEPROCESSED: called after a file was processed successfully; 1 stops the crawl after this file.
function OnFileProcessed(rootUrl, fileUrl, httpStatus, content, size, localPath) {
    return 0;
}

// ONLINK: called before a link found on a page is handled; 0 handles it, 1 ignores it and stops the crawl, any other number ignores it.
function OnLink(rootUrl, page, link) {
    return 0;
}

// ONLINKPROCESSED: called after a link was recorded; 1 stops the crawl.
function OnLinkProcessed(rootUrl, page, linkUrl, serviceType, external) {
    return 0;
}

// ONWEBSITE: called before a web site is created for an external link; 0 creates it, 1 does not and stops the crawl, any other number does not.
function OnWebSite(siteUrl) {
    return 0;
}
