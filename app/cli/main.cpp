// linkmoor-cli: the command-line front end, running the engine without a display.
#include "Commands.h"
#include "MapSession.h"

#include "app/engine/FileType.h"
#include "app/engine/Project.h"
#include "app/engine/WebSite.h"
#include "app/persist/FileTypesFile.h"
#include "app/persist/KeyringPasswordStore.h"
#include "app/persist/ProjectFile.h"
#include "app/persist/UserPlaces.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "Usage:\n"
    "  linkmoor-cli quick NAME URL [--project-dir DIR] [--mode localize|download|map]\n"
    "               [--scope site|dir|levels:N|page] [--external-images]\n"
    "               [--external-sites] [--check-external] [--run] [--allow-scripts]\n"
    "  linkmoor-cli map PROJECT.lmp [--restart] [--threads N] [--allow-scripts]\n"
    "  linkmoor-cli status PROJECT.lmp\n"
    "  linkmoor-cli report PROJECT.lmp [KIND...] [--site URL]\n"
    "  linkmoor-cli export PROJECT.lmp pages|links|... [--fields ...] [--delimiter D] [--out "
    "FILE]\n"
    "  linkmoor-cli serve PROJECT.lmp [--port N]\n"
    "\n"
    "quick   creates DIR/NAME/NAME.lmp with one web site, and maps it with --run.\n"
    "map     maps a project until every site has ended, then saves it; Ctrl-C\n"
    "        pauses every site and saves. Without --restart it continues.\n"
    "status  lists each web site with its state and figures.\n"
    "report  writes HTML reports into the project folder; export writes delimited text.\n"
    "serve   serves the project's local copies on 127.0.0.1 for any browser.\n"
    "Scripts named in a project run only with --allow-scripts.\n"
    "\n"
    "A site password may be given in LINKMOOR_PASSWORD.\n";

int Usage(const char* problem = nullptr) {
    if (problem) std::fprintf(stderr, "linkmoor-cli: %s\n\n", problem);
    std::fputs(kUsage, problem ? stderr : stdout);
    return problem ? 1 : 0;
}

// The user's project folder as the desktop program keeps it.
std::string ProjectDirectory() {
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    QString fallback = QString::fromStdString(DefaultProjectDirectory());
    return settings.value("Config/ProjectDir", fallback).toString().toStdString();
}

struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;

    bool Has(const char* name) const {
        for (const auto& [key, value] : options)
            if (key == name) return true;
        return false;
    }
    std::string Value(const char* name, const std::string& fallback = "") const {
        for (const auto& [key, value] : options)
            if (key == name) return value;
        return fallback;
    }
};

bool Parse(int argc, char** argv, const std::vector<std::string>& withValue, Arguments& out,
           std::string& problem) {
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            out.positional.push_back(word);
            continue;
        }
        bool takesValue = false;
        for (const auto& name : withValue)
            takesValue |= name == word;
        if (takesValue) {
            if (i + 1 >= argc) {
                problem = word + " needs a value";
                return false;
            }
            out.options.emplace_back(word, argv[++i]);
        } else {
            out.options.emplace_back(word, "");
        }
    }
    return true;
}

// Sites with a user name and no password take LINKMOOR_PASSWORD, for this run.
void ApplyPasswordFromEnvironment(Project& project) {
    const char* password = std::getenv("LINKMOOR_PASSWORD");
    if (!password) return;
    for (Node* n = project.websites.head; n; n = n->next) {
        auto* site = static_cast<WebSite*>(n);
        if (!site->settings.username.IsEmpty() && site->settings.password.IsEmpty()) {
            site->settings.password = password;
            site->ApplySettingsToClient();
        }
    }
}

int Quick(const Arguments& args, FileTypeList& types) {
    if (args.positional.size() != 2) return Usage("quick takes a project name and a URL");
    const std::string name = args.positional[0];
    const std::string url = args.positional[1];
    if (name.empty() || name.find_first_of("\\/:*?\"<>|") != std::string::npos) {
        std::fprintf(stderr, "Project Names can not include any of the following characters:\n"
                             "\\ / : * ? \" < > |\n");
        return 1;
    }
    String siteUrl;
    String dirRoot;
    String serverRoot;
    if (!WebSite::NormalizeSiteURL(url.c_str(), false, siteUrl, dirRoot) ||
        !WebSite::NormalizeSiteURL(url.c_str(), true, siteUrl, serverRoot)) {
        std::fprintf(stderr, "Invalid Starting URL\n");
        return 1;
    }
    bool directoryIsServer = dirRoot == serverRoot;

    const std::string mode = args.Value("--mode", "localize");
    bool download = true;
    bool localize = true;
    if (mode == "download") {
        localize = false;
    } else if (mode == "map") {
        download = localize = false;
    } else if (mode != "localize") {
        return Usage("--mode is localize, download or map");
    }
    const std::string scope = args.Value("--scope", "site");
    bool serverAsRoot = directoryIsServer;
    long maxLevel = -1;
    if (scope == "site") {
        serverAsRoot = true;
    } else if (scope == "page") {
        maxLevel = 0;
    } else if (scope.rfind("levels:", 0) == 0) {
        maxLevel = std::strtol(scope.c_str() + 7, nullptr, 10);
        if (maxLevel < 1 || maxLevel > 25) return Usage("levels:N takes N from 1 to 25");
    } else if (scope != "dir") {
        return Usage("--scope is site, dir, levels:N or page");
    }

    std::string base = args.Value("--project-dir", ProjectDirectory());
    std::string dir = base + "/" + name;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "linkmoor-cli: cannot create %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::string path = dir + "/" + name + ".lmp";

    Project project;
    project.projectdir = dir.c_str();
    project.localpath = dir.c_str();
    project.projectname = name.c_str();
    auto* site = new WebSite(&project, url.c_str(), serverAsRoot);
    site->globalfiletypes = &types;
    project.AddWebSite(site);
    site->settings.maxlinklevel = maxLevel;
    site->settings.downloadfiles = download;
    site->settings.localizefiles = localize;
    site->settings.autowebsites = args.Has("--external-sites");
    site->settings.downloadexternalimages = args.Has("--external-images");
    site->settings.checkexternallinks = args.Has("--check-external");
    // The starting page's local folders follow the mode just chosen.
    site->Reset(true);

    if (!SaveProject(project, path.c_str())) {
        std::fprintf(stderr, "linkmoor-cli: could not save %s\n", path.c_str());
        return 1;
    }
    std::printf("Project: %s\n", path.c_str());
    if (!args.Has("--run")) return 0;
    project.scriptsallowed = args.Has("--allow-scripts");
    ApplyPasswordFromEnvironment(project);
    MapSession session(project, path);
    int status = session.Run(true);
    String log = site->GetLogPath();
    String local;
    site->GetLocalPath(site->rooturl.GetString(), local);
    std::printf("Local copy: %s\nSite log: %s\n", download ? local.GetString() : "(map only)",
                log.GetString());
    return status;
}

bool Load(const std::string& path, Project& project, FileTypeList& types) {
    if (!LoadProject(project, path.c_str())) {
        std::fprintf(stderr, "linkmoor-cli: cannot read project %s\n", path.c_str());
        return false;
    }
    for (Node* n = project.websites.head; n; n = n->next)
        static_cast<WebSite*>(n)->globalfiletypes = &types;
    return true;
}

int Map(const Arguments& args, FileTypeList& types) {
    if (args.positional.size() != 1) return Usage("map takes one project file");
    const std::string path = args.positional[0];
    Project project;
    if (!Load(path, project, types)) return 1;
    if (args.Has("--threads")) {
        long threads = std::strtol(args.Value("--threads").c_str(), nullptr, 10);
        if (threads < 1) return Usage("--threads takes a number above 0");
        project.maxthreads = threads;
    }
    bool restart = args.Has("--restart");
    // As the desktop program does: a finished project set to reset starts afresh.
    if (!restart && project.autoreset && project.AllInState(false, kStateMaskComplete)) {
        project.ResetAll(true);
        restart = true;
    }
    project.scriptsallowed = args.Has("--allow-scripts");
    ApplyPasswordFromEnvironment(project);
    MapSession session(project, path);
    return session.Run(restart);
}

int Status(const Arguments& args, FileTypeList& types) {
    if (args.positional.size() != 1) return Usage("status takes one project file");
    Project project;
    if (!Load(args.positional[0], project, types)) return 1;
    for (Node* n = project.websites.head; n; n = n->next) {
        auto* site = static_cast<WebSite*>(n);
        std::printf("%s\t%s\t%ld files\t%ld errors\t%ld links\t%ld external\t%ld bytes\t%ld s\n",
                    site->GetName(), site->GetStateName(), site->files, site->errors, site->links,
                    site->externallinks, site->totalbytes, site->seconds);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0)
        return Usage();
    QCoreApplication app(argc, argv);
    std::string command = argv[1];
    Arguments args;
    std::string problem;
    if (!Parse(argc, argv,
               {"--project-dir", "--mode", "--scope", "--threads", "--site", "--fields",
                "--delimiter", "--out", "--port", "--category", "--status"},
               args, problem))
        return Usage(problem.c_str());

    // Site passwords live in the user's keyring, never in project files.
    KeyringPasswordStore keyring;
    SetPasswordStore(&keyring);

    FileTypeList types;
    std::string data = DataDirectory();
    if (!LoadFileTypes(types, (data + "/Linkmoor.ext").c_str()))
        std::fprintf(stderr, "***WARNING: no file types in %s\n", data.c_str());
    WebSite::SetApplicationFileTypes(&types);

    int status;
    if (command == "quick")
        status = Quick(args, types);
    else if (command == "map")
        status = Map(args, types);
    else if (command == "status")
        status = Status(args, types);
    else if (command == "report")
        status = ReportCommand(args.positional, args.options);
    else if (command == "export")
        status = ExportCommand(args.positional, args.options);
    else if (command == "serve")
        status = ServeCommand(args.positional, args.options);
    else
        status = Usage(("unknown command '" + command + "'").c_str());
    WebSite::SetApplicationFileTypes(nullptr);
    SetPasswordStore(nullptr);
    return status;
}
