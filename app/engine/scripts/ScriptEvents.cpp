// Finding and firing a site's script events: the calls, their log lines and their steering results.
#include "app/engine/model/EngineText.h"
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/ScriptEngine.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/scripts/HostedScriptEngine.h"

#include "core/Ascii.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Loads a site's script and calls its routines when crawl events occur, letting the returned
// number steer the crawl. A finder picks the first enabled entry of scriptevents that fits, a Fire
// method logs the call and builds the arguments, and Call runs the routine on scriptengine and
// logs the outcome. For link, file and web site events a result of 1 also sets stoprequest, while
// FireSiteEvent just hands its result back. LoadScript has to succeed before a call can reach an
// engine; it gets that engine from a factory shared by all sites, and UnloadScript closes it
// without deleting it.
ScriptEngine::~ScriptEngine() = default;

using namespace engine_text;

// A site without a project has no flag to forbid scripts, so they are allowed. The three finders
// ask here first, so clearing the project's flag makes them find nothing even when a script is
// already loaded.
bool WebSite::ScriptsAllowed() const {
    return !project || project->scriptsallowed;
}

// The first enabled event of the kind in list order wins; a second one of the same kind is reached
// only while the first is disabled. Filters are not looked at here, as links and files that were
// processed have finders of their own.
ScriptEvent* WebSite::FindEvent(long eventkind) const {
    if (!ScriptsAllowed()) return nullptr;
    for (Node* n = scriptevents.head; n; n = n->next) {
        auto* event = static_cast<ScriptEvent*>(n);
        if (event->eventkind == eventkind && event->enabled) return event;
    }
    return nullptr;
}

// The high 16 bits of the filters choose the links. Apart from the all-ones case the whole value
// is compared, so each value stands for one class: 0x20000, for instance, takes external links of
// whatever service.
ScriptEvent* WebSite::FindLinkProcessedEvent(const LinkNode* link) const {
    if (!link || !ScriptsAllowed()) return nullptr;
    bool web =
        link->servicetype == InetFile::kServiceHttp || link->servicetype == InetFile::kServiceHttps;
    for (Node* n = scriptevents.head; n; n = n->next) {
        auto* event = static_cast<ScriptEvent*>(n);
        if (event->eventkind != ScriptEngine::kOnLinkProcessed || !event->enabled) continue;
        // Where long has 64 bits a negative filter is sign-extended, and the mask brings it back
        // to 32. So -65536 becomes 0xffff0000 and -1 becomes 0xffffffff, and both pass the test
        // for all links below.
        unsigned long filters = static_cast<unsigned long>(event->filters) & 0xffffffffUL;
        if ((filters & 0xffff0000UL) == 0xffff0000UL ||
            (filters == 0x10000UL && !link->external && web) ||
            (filters == 0x20000UL && link->external) ||
            (filters == 0x40000UL && link->servicetype == InetFile::kServiceMailto))
            return event;
    }
    return nullptr;
}

namespace {

// Runs one routine; logs its result or the script error. Failure is -1.
bool Call(WebSite& site, ScriptEvent* event, const std::vector<ScriptArgument>& args,
          long& result) {
    // Cleared first so that the caller has a defined value even when there is no engine to write
    // one.
    result = 0;
    if (site.scriptengine && site.scriptengine->ExecuteSub(event->GetName(), args, result)) {
        site.WriteLog(
            Format("%s() Returned %d", event->GetName(), static_cast<int>(result)).c_str());
        return true;
    }
    std::string error = site.scriptengine ? Str(site.scriptengine->GetLastError())
                                          : std::string("No script is loaded.");
    site.WriteLog(("SCRIPT ERROR: " + error).c_str());
    return false;
}

} // namespace

long WebSite::FireOnLink(FileNode* page, const char* text) {
    ScriptEvent* event = FindEvent(ScriptEngine::kOnLink);
    if (!event) return 0;
    const char* pageName = page ? page->GetName() : "";
    WriteLog(Format("Calling: %s(%s, %s, %s)", event->GetName(), rooturl.GetString(), pageName,
                    text ? text : "")
                 .c_str());
    long result = 0;
    // On failure a literal 0 is returned and not result, because an engine may have written to
    // result before it failed.
    if (!Call(*this, event,
              {ScriptArgument::Text(rooturl.GetString()), ScriptArgument::Text(pageName),
               ScriptArgument::Text(text)},
              result))
        return 0;
    if (result == 1) stoprequest = true;
    return result;
}

// The event is handed in, such as one from FindLinkProcessedEvent, and neither its filters nor its
// enabled flag is checked again. The service type and the external flag reach the script as
// numbers.
long WebSite::FireOnLinkProcessed(ScriptEvent* event, FileNode* page, LinkNode* link) {
    if (!event || !link) return 0;
    const char* pageName = page ? page->GetName() : "";
    WriteLog(Format("Calling: %s(%s, %s, %s, %ld, %ld)", event->GetName(), rooturl.GetString(),
                    pageName, link->GetName(), static_cast<long>(link->servicetype),
                    static_cast<long>(link->external))
                 .c_str());
    long result = 0;
    if (!Call(*this, event,
              {ScriptArgument::Text(rooturl.GetString()), ScriptArgument::Text(pageName),
               ScriptArgument::Text(link->GetName()),
               ScriptArgument::Number(static_cast<long>(link->servicetype)),
               ScriptArgument::Number(link->external ? 1 : 0)},
              result))
        return 0;
    if (result == 1) stoprequest = true;
    return result;
}

// A failed call gives -1 here, not 0 as for links and files, so the caller can tell it from an
// unbound event.
long WebSite::FireOnWebSite(const char* siteUrl) {
    ScriptEvent* event = FindEvent(ScriptEngine::kOnWebSite);
    if (!event) return 0;
    WriteLog(Format("Calling: %s(%s)", event->GetName(), siteUrl ? siteUrl : "").c_str());
    long result = 0;
    // A failed call does not create the site.
    if (!Call(*this, event, {ScriptArgument::Text(siteUrl)}, result)) return -1;
    if (result == 1) stoprequest = true;
    return result;
}

long WebSite::FireOnFile(SiteFile* entry, const char* fileUrl) {
    ScriptEvent* event = FindEvent(ScriptEngine::kOnFile);
    if (!event || !entry) return 0;
    WriteLog(
        Format("Calling: %s(%s, %s)", event->GetName(), rooturl.GetString(), fileUrl ? fileUrl : "")
            .c_str());
    long result = 0;
    if (!Call(*this, event,
              {ScriptArgument::Text(rooturl.GetString()), ScriptArgument::Text(fileUrl)}, result))
        return 0;
    if (result == 1) stoprequest = true;
    return result;
}

// Kind, type and file filter all have to fit. The file filter is plain text looked for anywhere in
// the URL, so ".gif" also accepts "a.gif?x=1"; an empty one accepts every URL. Unless URLs are
// case-sensitive, both sides are lowered, since lowering one alone would lose matches.
ScriptEvent* WebSite::FindFileProcessedEvent(const SiteFile* entry, const char* fileUrl) const {
    if (!entry || !ScriptsAllowed()) return nullptr;
    std::string url = fileUrl ? fileUrl : "";
    if (!settings.casesensitiveurls)
        for (char& c : url)
            c = AsciiToLower(c);
    for (Node* n = scriptevents.head; n; n = n->next) {
        auto* event = static_cast<ScriptEvent*>(n);
        if (event->eventkind != ScriptEngine::kOnFileProcessed || !event->enabled) continue;
        // All low 16 bits set means every type, so both 65535 and -1 qualify. Otherwise the whole
        // value has to equal the entry's type.
        bool all = (event->filters & 0xffff) == 0xffff;
        if (!all && static_cast<unsigned long>(event->filters) != entry->type) continue;
        std::string filter = Str(event->filefilter);
        if (!settings.casesensitiveurls)
            for (char& c : filter)
                c = AsciiToLower(c);
        if (filter.empty() || url.find(filter) != std::string::npos) return event;
    }
    return nullptr;
}

long WebSite::FireOnFileProcessed(ScriptEvent* event, SiteFile* entry, const char* fileUrl) {
    if (!event || !entry) return 0;
    FileNode* page = entry->file;
    long status = page ? page->httpstatus : 0;
    long size = page ? page->size : 0;
    String localPath("");
    GetLocalFilePath(fileUrl, localPath);
    WriteLog(Format("Calling: %s(%s, %s, %ld, ..., %ld, %s)", event->GetName(), rooturl.GetString(),
                    fileUrl ? fileUrl : "", status, size, localPath.GetString())
                 .c_str());
    // The size may be the announced length of a body never read: only the
    // bytes the buffer really holds are handed over. A file that was not
    // fetched again (downloaded before, not parsed) finds the buffer holding
    // another file's body, and gets no content; so does a file whose body
    // went straight to disk.
    bool ours = fileUrl && Str(httpclient.url) == fileUrl && !httpclient.BodyInFile();
    // Takes the smaller of the recorded size and the bytes received: with 5 bytes held, size 5000
    // gives 5 and size 3 gives 3.
    long held = httpclient.data && ours ? std::min(size, httpclient.length) : 0;
    // A negative count would become a huge length in the string constructor, hence the test for
    // more than 0.
    std::string content(httpclient.data ? httpclient.data : "", held > 0 ? held : 0);
    long result = 0;
    // The size argument stays the recorded size even when the content is shorter or empty, so a
    // script must not take it for the length of the text.
    if (!Call(*this, event,
              {ScriptArgument::Text(rooturl.GetString()), ScriptArgument::Text(fileUrl),
               ScriptArgument::Number(status), ScriptArgument::Text(content.c_str()),
               ScriptArgument::Number(size), ScriptArgument::Text(localPath.GetString())},
              result))
        return 0;
    if (result == 1) stoprequest = true;
    return result;
}

namespace {

// The script host library makes the engines unless a front end says otherwise.
WebSite::ScriptEngineFactory scriptEngineFactory = &HostedScriptEngine::Make;

} // namespace

// Affects engines made afterwards; one already loaded stays in place. Null is accepted and makes
// LoadScript fail with a log line.
void WebSite::SetScriptEngineFactory(ScriptEngineFactory factory) {
    scriptEngineFactory = factory;
}

long WebSite::FireSiteEvent(long eventkind) {
    ScriptEvent* event = FindEvent(eventkind);
    if (!event) return 0;
    std::vector<ScriptArgument> args;
    // Only start and resume hand arguments to the routine; every other kind that comes through
    // here is called with none.
    if (eventkind == ScriptEngine::kOnStart || eventkind == ScriptEngine::kOnResume) {
        const char* folder = project ? project->projectdir.GetString() : "";
        WriteLog(Format("Calling: %s(%s, %s, %s)", event->GetName(), rooturl.GetString(),
                        folder ? folder : "", todofilename.GetString())
                     .c_str());
        args = {ScriptArgument::Text(rooturl.GetString()), ScriptArgument::Text(folder),
                ScriptArgument::Text(todofilename.GetString())};
    } else {
        WriteLog(Format("Calling: %s()", event->GetName()).c_str());
    }
    long result = 0;
    Call(*this, event, args, result);
    return result;
}

// A repeated call returns true without reading the file again, and a missing script name fails
// without a log line. Every other refusal writes its own message, so the order of the checks
// decides which one the user sees.
bool WebSite::LoadScript() {
    if (scriptloaded) return true;
    if (scriptfilename.IsEmpty()) return false;
    if (!ScriptsAllowed()) {
        WriteLog("ERROR: Scripts not allowed for this project.");
        return false;
    }
    const std::string given = Str(scriptfilename);
    // The one path that is checked below and read: the project's folder's, not the working
    // directory's.
    const std::string name = project ? project->ResolvePath(given) : given;
    // The resolved name is checked before the file is opened, so a forbidden path is not even
    // probed for existence.
    if (project && !project->MayUsePath(name)) {
        WriteLog(
            Format("ERROR: Script file outside the project folder not allowed: %s.", name.c_str())
                .c_str());
        return false;
    }
    WriteLog(Format("Loading Script: %s", name.c_str()).c_str());
    // Opened and closed just to tell an unreadable file from a parse error; the engine is given
    // the name, not this handle.
    File file;
    if (!file.OpenReadFile(name.c_str())) {
        WriteLog(Format("ERROR: Failed to load script file: %s.", name.c_str()).c_str());
        return false;
    }
    file.Close();
    // The extension test is case-sensitive, as it always was, and reads the name the project
    // gives, not the folders a relative one is resolved into.
    const char* language = given.find(".vbs") != std::string::npos  ? "VBScript"
                           : given.find(".js") != std::string::npos ? "JScript"
                                                                    : nullptr;
    if (!language) {
        WriteLog(Format("ERROR: Invalid script filename: %s.", name.c_str()).c_str());
        return false;
    }
    // No factory is the platform's missing language registration.
    if (!scriptEngineFactory) {
        WriteLog(Format("ERROR: Failed to get %s script engine.", language).c_str());
        return false;
    }
    ScriptEngine* engine = scriptEngineFactory(language);
    if (!engine) {
        WriteLog(Format("ERROR: Failed to create %s script engine.", language).c_str());
        return false;
    }
    // The new engine belongs to this method until it is stored in scriptengine, so a failed load
    // has to delete it, and only after its message has been read.
    if (!engine->Load(name.c_str())) {
        WriteLog("ERROR: Error parsing script.");
        // The interpreter's message, naming the line.
        WriteLog(Str(engine->GetLastError()).c_str());
        delete engine;
        return false;
    }
    // The old engine goes only once the new one has loaded. An engine that UnloadScript closed is
    // deleted here on the next successful load.
    delete scriptengine;
    scriptengine = engine;
    scriptloaded = true;
    return true;
}

// The engine object is kept after Close, so a later event still reaches its ExecuteSub. Clearing
// scriptloaded is what lets the next LoadScript read the file again.
void WebSite::UnloadScript() {
    if (scriptengine) scriptengine->Close();
    scriptloaded = false;
}
