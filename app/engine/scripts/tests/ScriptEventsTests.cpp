// Script events without a script language: LoadScript's log lines, the arguments built, the
// steering results and the content handed to ONFILEPROCESSED, through a recording engine.
#include "app/engine/model/LinkNode.h"
#include "app/engine/model/Project.h"
#include "app/engine/model/ScriptEngine.h"
#include "app/engine/model/SiteRules.h"
#include "app/engine/model/WebSite.h"
#include "app/engine/scripts/HostedScriptEngine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the recording engine was asked and is to answer; one test at a time.
struct Script {
    // Everything is static because LoadScript makes the engine through the factory and a test
    // never creates it itself; these fields carry the orders in and the records out.
    static inline bool loads = true;
    static inline bool calls = true;
    // Written to result even when calls is false, so a test can show that the number of a failed
    // call is ignored.
    static inline long answer = 0;
    static inline std::string routine;
    static inline std::vector<ScriptArgument> args;
    static inline std::string loaded;
    static inline std::string language;
    static inline bool make = true;
    // Run by the Fixture constructor, so a test has to set its switches after it has made its
    // Fixture.
    static void Reset() {
        loads = calls = make = true;
        answer = 0;
        routine.clear();
        args.clear();
        loaded.clear();
        language.clear();
    }
};

// Answers from the Script fields and records what it was asked; the script text is never read. The
// object itself holds nothing, so the records outlive an engine that LoadScript deletes after a
// failed load.
class RecordingEngine : public ScriptEngine {
public:
    bool Load(const char* fileName) override {
        Script::loaded = fileName;
        return Script::loads;
    }
    bool ExecuteSub(const char* routine, const std::vector<ScriptArgument>& args,
                    long& result) override {
        Script::routine = routine;
        Script::args = args;
        result = Script::answer;
        return Script::calls;
    }
    String GetLastError() override {
        // LoadScript asks for the message after a failed Load and Call asks after a failed
        // ExecuteSub, so the loads switch is enough to choose between the two texts.
        return String(Script::loads ? "Runtime error 13 at line 4: Type mismatch"
                                    : "Syntax error at line 3: Expected 'End'");
    }
    void Close() override {}
};

// The language is noted before the choice to return null, so a Script::language that is still
// empty proves that LoadScript never asked the factory.
ScriptEngine* MakeRecording(const char* language) {
    Script::language = language;
    return Script::make ? new RecordingEngine : nullptr;
}

// A project with one site in a fresh temporary folder, with the recording factory set and the log
// open. The factory and the Script fields are shared by the whole process, so only one Fixture may
// be alive at a time.
struct Fixture {
    Fixture() {
        Script::Reset();
        WebSite::SetScriptEngineFactory(&MakeRecording);
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/linkmoor-events-XXXXXX";
        root = mkdtemp(pattern);
        project.localpath = root.c_str();
        project.projectdir = "/projects/p";
        project.scriptsallowed = true;
        // The scripts and local copies lie in a folder of the test's, not the project's.
        project.outsidepathsallowed = true;
        site = new WebSite(&project, "http://host.test/index.html", false);
        project.AddWebSite(site);
        site->todofilename = "list.todo";
        site->OpenLog();
    }
    // The default factory is put back so that a later test does not get recording engines by
    // accident. The folder goes while project still exists, since members are destroyed after this
    // body.
    ~Fixture() {
        WebSite::SetScriptEngineFactory(&HostedScriptEngine::Make);
        std::filesystem::remove_all(root);
    }
    // Writes a small file and names it as the site's script; LoadScript needs it to exist, as it
    // opens the file before making an engine. Inside Fixture this method hides the struct of the
    // same name, but Script::args and the like still work, because the lookup of a name before ::
    // passes over functions.
    std::string Script(const std::string& name) {
        std::string path = root + "/" + name;
        std::ofstream(path) << "' a script\n";
        site->scriptfilename = path.c_str();
        return path;
    }
    // The default filters of -1 have all bits set, so they pass both the high-half test for links
    // and the low-half test for files. A test that gives no filters therefore binds an event for
    // everything of its kind.
    ScriptEvent* Bind(long kind, const char* routine, long filters = -1,
                      const char* filefilter = "", long enabled = 1) {
        auto* event = new ScriptEvent(routine);
        event->eventkind = kind;
        event->filters = filters;
        event->filefilter = filefilter;
        event->enabled = enabled;
        site->scriptevents.AddNode(event, -1);
        return event;
    }
    // Closes the log so that all of it is on disk, reads it and opens it again. Lines are cut at
    // CRLF, and a last piece without one is left out.
    std::vector<std::string> Log() {
        site->CloseLog();
        std::ifstream in(site->GetLogPath().GetString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = text.str();
        size_t from = 0;
        for (size_t at; (at = all.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(all.substr(from, at - from));
        // Has to be set before the log is opened again, so that the earlier lines stay in the
        // file; the count in seen relies on them still being there.
        site->settings.appendlog = true;
        site->OpenLog();
        // Each call gives the lines written since the last.
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(seen, lines.size())));
        // Counts the new lines only, as the old ones were erased above. With 2 lines returned
        // first and 4 written later, the file holds 6, the first 2 are erased, 4 are returned and
        // seen becomes 6.
        seen += lines.size();
        return lines;
    }
    size_t seen = 0;
    // Numbers are marked with "#", so that the number 3 gives "#3" and cannot pass for the text
    // "3".
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ScriptArgument& arg : Script::args)
            texts.push_back(arg.isText ? arg.text.GetString() : "#" + std::to_string(arg.number));
        return texts;
    }

    std::string root;
    Project project;
    WebSite* site;
};

using Lines = std::vector<std::string>;

// Each block has its own Fixture and follows LoadScript down one path, checking the complete log,
// so an extra or missing line fails as well.
TEST(ScriptEvents, LoadScriptLogLines) {
    {
        Fixture f;
        std::string path = f.Script("crawl.vbs");
        EXPECT_TRUE(f.site->LoadScript());
        EXPECT_EQ(Script::language, "VBScript");
        EXPECT_EQ(Script::loaded, path);
        EXPECT_TRUE(f.site->scriptloaded);
        // The second call returns at once, which is why the log below holds a single loading line.
        EXPECT_TRUE(f.site->LoadScript()) << "loaded already";
        EXPECT_EQ(f.Log(), (Lines{"Loading Script: " + path}));
    }
    {
        Fixture f;
        f.Script("crawl.js");
        EXPECT_TRUE(f.site->LoadScript());
        EXPECT_EQ(Script::language, "JScript");
    }
    {
        Fixture f;
        std::string path = f.Script("broken.vbs");
        Script::loads = false;
        EXPECT_FALSE(f.site->LoadScript());
        EXPECT_FALSE(f.site->scriptloaded);
        EXPECT_EQ(f.Log(), (Lines{"Loading Script: " + path, "ERROR: Error parsing script.",
                                  "Syntax error at line 3: Expected 'End'"}));
    }
    {
        Fixture f;
        std::string path = f.Script("crawl.js");
        Script::make = false;
        EXPECT_FALSE(f.site->LoadScript());
        EXPECT_EQ(f.Log(), (Lines{"Loading Script: " + path,
                                  "ERROR: Failed to create JScript script engine."}));
    }
    {
        Fixture f;
        std::string path = f.Script("crawl.js");
        // Needs no undoing here, because the Fixture destructor sets the default factory again.
        WebSite::SetScriptEngineFactory(nullptr);
        EXPECT_FALSE(f.site->LoadScript());
        EXPECT_EQ(f.Log(), (Lines{"Loading Script: " + path,
                                  "ERROR: Failed to get JScript script engine."}));
    }
    {
        Fixture f;
        // The file exists, so the open succeeds and it is the upper-case extension that is
        // refused.
        std::string path = f.Script("crawl.VBS");
        EXPECT_FALSE(f.site->LoadScript());
        EXPECT_EQ(f.Log(), (Lines{"Loading Script: " + path,
                                  "ERROR: Invalid script filename: " + path + "."}));
        EXPECT_EQ(Script::language, "") << "no engine is made";
    }
    {
        Fixture f;
        // The file is never written, so LoadScript stops at the open, before it looks at the
        // extension.
        std::string path = f.root + "/none.js";
        f.site->scriptfilename = path.c_str();
        EXPECT_FALSE(f.site->LoadScript());
        EXPECT_EQ(f.Log(), (Lines{"Loading Script: " + path,
                                  "ERROR: Failed to load script file: " + path + "."}));
    }
    {
        Fixture f;
        EXPECT_FALSE(f.site->LoadScript()) << "no script named";
        EXPECT_EQ(f.Log(), Lines{});
    }
    {
        Fixture f;
        f.Script("crawl.js");
        // A script is named but forbidden, and the log shows that the refusal comes before the
        // "Loading Script" line.
        f.project.scriptsallowed = false;
        EXPECT_FALSE(f.site->LoadScript());
        EXPECT_EQ(f.Log(), (Lines{"ERROR: Scripts not allowed for this project."}));
    }
}

// Goes through the real script host once, from the file to the routine's result, and then checks
// what an event does after UnloadScript.
TEST(ScriptEvents, TheDefaultFactoryIsTheScriptHost) {
    Fixture f;
    // Has to come after the Fixture is made, since its constructor sets the recording factory.
    WebSite::SetScriptEngineFactory(&HostedScriptEngine::Make);
    // Qt's JavaScript engine needs the application object.
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv for as long as it lives, so they are
        // static like the object itself.
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    std::string path = f.Script("crawl.js");
    // Replaces the placeholder line that f.Script wrote with a real function. It returns 2 only if
    // the second argument arrives as a text that is not empty.
    std::ofstream(path) << "function OnFile(root, file) {\n  return file.length > 0 ? 2 : 0;\n}\n";
    ASSERT_TRUE(f.site->LoadScript()) << f.Log().back();
    f.Bind(ScriptEngine::kOnFile, "OnFile");
    SiteFile entry("a.htm");
    EXPECT_EQ(f.site->FireOnFile(&entry, "http://host.test/a.htm"), 2);
    f.site->UnloadScript();
    EXPECT_FALSE(f.site->scriptloaded);
    // The event is still bound and found, but the closed engine cannot run it, so the failed call
    // gives 0.
    EXPECT_EQ(f.site->FireOnFile(&entry, "http://host.test/a.htm"), 0);
    Lines log = f.Log();
    EXPECT_EQ(log.back(), "SCRIPT ERROR: No script is loaded.");
}

TEST(ScriptEvents, ArgumentsLogLinesAndSteering) {
    Fixture f;
    f.Script("crawl.js");
    ASSERT_TRUE(f.site->LoadScript());
    // Read and dropped, so that the loading line does not appear in the comparisons below.
    f.Log();
    f.Bind(ScriptEngine::kOnStart, "Begin");
    f.Bind(ScriptEngine::kOnPause, "Halt");
    f.Bind(ScriptEngine::kOnFile, "OnFile");
    f.Bind(ScriptEngine::kOnLink, "OnLink");
    f.Bind(ScriptEngine::kOnWebSite, "OnWebSite");

    // The value 5 has no steering meaning, so seeing it come back shows that site events pass the
    // routine's number through unchanged.
    Script::answer = 5;
    EXPECT_EQ(f.site->FireSiteEvent(ScriptEngine::kOnStart), 5);
    EXPECT_EQ(f.Texts(), (Lines{"http://host.test", "/projects/p", "list.todo"}));
    EXPECT_EQ(f.site->FireSiteEvent(ScriptEngine::kOnPause), 5);
    EXPECT_EQ(f.Texts(), Lines{});
    EXPECT_EQ(f.site->FireSiteEvent(ScriptEngine::kOnDone), 0) << "nothing bound";
    EXPECT_FALSE(f.site->stoprequest) << "site events steer nothing";
    EXPECT_EQ(f.Log(), (Lines{"Calling: Begin(http://host.test, /projects/p, list.todo)",
                              "Begin() Returned 5", "Calling: Halt()", "Halt() Returned 5"}));

    SiteFile entry("a.htm");
    // Each row is run through a file, a link and a web site event. The rows with calls false show
    // that a failed call never stops the crawl, even with an answer of 1, and that only the web
    // site event turns the failure into -1.
    struct Case {
        long answer;
        bool calls;
        long file, link, website;
        bool stops;
    } cases[] = {
        {0, true, 0, 0, 0, false},     {1, true, 1, 1, 1, true},    {2, true, 2, 2, 2, false},
        {-1, true, -1, -1, -1, false}, {1, false, 0, 0, -1, false}, {7, false, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        Script::answer = c.answer;
        Script::calls = c.calls;
        // Cleared before each event, as the Fire methods set this flag but never reset it.
        f.site->stoprequest = false;
        EXPECT_EQ(f.site->FireOnFile(&entry, "http://host.test/a.htm"), c.file) << c.answer;
        EXPECT_EQ(f.Texts(), (Lines{"http://host.test", "http://host.test/a.htm"}));
        EXPECT_EQ(f.site->stoprequest, c.stops);
        f.site->stoprequest = false;
        FileNode page("dir/page.htm");
        EXPECT_EQ(f.site->FireOnLink(&page, "../x.htm"), c.link) << c.answer;
        EXPECT_EQ(f.Texts(), (Lines{"http://host.test", "dir/page.htm", "../x.htm"}));
        EXPECT_EQ(f.site->stoprequest, c.stops);
        f.site->stoprequest = false;
        EXPECT_EQ(f.site->FireOnWebSite("http://other.test"), c.website) << c.answer;
        EXPECT_EQ(f.Texts(), (Lines{"http://other.test"}));
        EXPECT_EQ(f.site->stoprequest, c.stops);
    }
    Lines log = f.Log();
    // Every event writes two lines, the call and its outcome, so the first row takes entries 0 to
    // 5, with the calls at 0, 2 and 4. The last row fails, which puts the script error at the end.
    EXPECT_EQ(log[0], "Calling: OnFile(http://host.test, http://host.test/a.htm)");
    EXPECT_EQ(log[1], "OnFile() Returned 0");
    EXPECT_EQ(log[2], "Calling: OnLink(http://host.test, dir/page.htm, ../x.htm)");
    EXPECT_EQ(log[4], "Calling: OnWebSite(http://other.test)");
    EXPECT_EQ(log.back(), "SCRIPT ERROR: Runtime error 13 at line 4: Type mismatch");
}

// Binds one event for each class of link, then one for all links, and checks which event each link
// finds and what the routine is given.
TEST(ScriptEvents, OnLinkProcessedArgumentsAndFilters) {
    Fixture f;
    f.Script("crawl.js");
    ASSERT_TRUE(f.site->LoadScript());
    f.Log();
    LinkNode mail("mailto:a@b.test");
    mail.servicetype = InetFile::kServiceMailto;
    LinkNode external("http://other.test/x.htm");
    external.servicetype = InetFile::kServiceHttp;
    external.external = true;
    LinkNode internal("https://host.test/y.htm");
    internal.servicetype = InetFile::kServiceHttps;

    EXPECT_EQ(f.site->FindLinkProcessedEvent(&mail), nullptr) << "nothing bound";
    ScriptEvent* mails = f.Bind(ScriptEngine::kOnLinkProcessed, "Mails", 0x40000);
    ScriptEvent* externals = f.Bind(ScriptEngine::kOnLinkProcessed, "Externals", 0x20000);
    ScriptEvent* internals = f.Bind(ScriptEngine::kOnLinkProcessed, "Internals", 0x10000);
    EXPECT_EQ(f.site->FindLinkProcessedEvent(&mail), mails);
    EXPECT_EQ(f.site->FindLinkProcessedEvent(&external), externals);
    EXPECT_EQ(f.site->FindLinkProcessedEvent(&internal), internals);
    // With its own event disabled the internal link finds nothing, because the mail and external
    // filters do not accept it.
    internals->enabled = 0;
    EXPECT_EQ(f.site->FindLinkProcessedEvent(&internal), nullptr);
    // As 32 bits this is 0xffff0000, the value that accepts every link.
    ScriptEvent* all = f.Bind(ScriptEngine::kOnLinkProcessed, "All", -65536);
    EXPECT_EQ(f.site->FindLinkProcessedEvent(&internal), all);

    FileNode page("index.html");
    Script::answer = 1;
    EXPECT_EQ(f.site->FireOnLinkProcessed(externals, &page, &external), 1);
    EXPECT_TRUE(f.site->stoprequest);
    // The last two are the service type and the external flag, which have to arrive as numbers and
    // not as text.
    EXPECT_EQ(f.Texts(),
              (Lines{"http://host.test", "index.html", "http://other.test/x.htm", "#3", "#1"}));
    EXPECT_EQ(f.Log(), (Lines{"Calling: Externals(http://host.test, index.html, "
                              "http://other.test/x.htm, 3, 1)",
                              "Externals() Returned 1"}));
}

// The content handed over is what the buffer holds of this file: never
// more than was received, never another file's body.
TEST(ScriptEvents, OnFileProcessedContent) {
    Fixture f;
    f.Script("crawl.js");
    ASSERT_TRUE(f.site->LoadScript());
    ScriptEvent* event = f.Bind(ScriptEngine::kOnFileProcessed, "Done", 65535);
    SiteFile entry("a.htm");
    entry.file = new FileNode("a.htm");
    entry.file->httpstatus = 200;
    InetFile& client = f.site->httpclient;
    // Twelve bytes are copied but the length is set to 5, so any part of ", world" in the content
    // would show a read past what was received.
    std::memcpy(client.data, "hello, world", 12);
    client.length = 5;
    client.url = "http://host.test/a.htm";

    struct Case {
        long size;
        const char* url;
        const char* content;
    } cases[] = {
        {5, "http://host.test/a.htm", "hello"},    {3, "http://host.test/a.htm", "hel"},
        {5000, "http://host.test/a.htm", "hello"}, // announced, never read
        {5, "http://host.test/other.htm", ""},     // the buffer holds another file
        {0, "http://host.test/a.htm", ""},
    };
    for (const Case& c : cases) {
        // The recorded size and the URL of the buffer change from row to row while the requested
        // URL stays the same, so a different client.url means that the buffer belongs to another
        // file.
        entry.file->size = c.size;
        client.url = c.url;
        f.site->FireOnFileProcessed(event, &entry, "http://host.test/a.htm");
        ASSERT_EQ(Script::args.size(), 6u);
        EXPECT_STREQ(Script::args[3].text.GetString(), c.content) << c.size << " " << c.url;
        EXPECT_EQ(Script::args[4].number, c.size);
        EXPECT_EQ(Script::args[2].number, 200);
    }
    Lines log = f.Log();
    // Entry 0 is the loading line, as the log was not emptied before. rfind with position 0 tests
    // for a prefix; the local path after it depends on the temporary folder and is left out.
    EXPECT_EQ(
        log[1].rfind("Calling: Done(http://host.test, http://host.test/a.htm, 200, ..., 5, ", 0),
        0u)
        << log[1];
    // The test made this node and frees it itself.
    delete entry.file;
}

// Only the finders are called here, and they read nothing but the event list and the settings, so
// no script has to be loaded.
TEST(ScriptEvents, FileProcessedFilters) {
    Fixture f;
    SiteFile gif("img/Logo.GIF");
    gif.type = 2;
    SiteFile page("sub/page.htm");
    page.type = 1;
    EXPECT_EQ(f.site->FindFileProcessedEvent(&gif, "http://host.test/img/Logo.GIF"), nullptr);
    // The type has to be 2 and the URL has to contain ".gif"; "Logo.GIF" fits because both are
    // lowered first.
    ScriptEvent* images = f.Bind(ScriptEngine::kOnFileProcessed, "Images", 2, ".gif");
    ScriptEvent* texts = f.Bind(ScriptEngine::kOnFileProcessed, "Texts", 1);
    EXPECT_EQ(f.site->FindFileProcessedEvent(&gif, "http://host.test/img/Logo.GIF"), images);
    EXPECT_EQ(f.site->FindFileProcessedEvent(&page, "http://host.test/sub/page.htm"), texts);
    // Nothing is lowered any more, so ".gif" is not found in "Logo.GIF", and the Texts event wants
    // type 1 while the entry has type 2.
    f.site->settings.casesensitiveurls = true;
    EXPECT_EQ(f.site->FindFileProcessedEvent(&gif, "http://host.test/img/Logo.GIF"), nullptr);
    // The events stay bound, but both finders ask ScriptsAllowed first and return null.
    f.project.scriptsallowed = false;
    EXPECT_EQ(f.site->FindFileProcessedEvent(&page, "http://host.test/sub/page.htm"), nullptr);
    EXPECT_EQ(f.site->FindEvent(ScriptEngine::kOnFileProcessed), nullptr);
}

} // namespace
