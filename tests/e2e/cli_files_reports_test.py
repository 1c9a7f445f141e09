#!/usr/bin/env python3
"""What linkmoor-cli's reports, exports and own command line tell is true: every address a report
gives for a saved file, and every server address of a page with parameters, answers 200 from
`serve` (a site on a port; localized and downloaded copies); a project's name never puts its
reports elsewhere; a one-site project's reports name its site; the delimiters the help names work;
--version, no command and a missing data folder are answered as a command-line tool should.

Usage: cli_files_reports_test.py LINKMOOR_CLI TESTSERVER"""
import http.client
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

from clitest import check, environment, finish

cli, testserver = sys.argv[1:3]
direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def fetch(url):
    """The status and body of a GET, errors included."""
    try:
        with direct.open(url, timeout=30) as answer:
            return answer.status, answer.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, ""
    except (OSError, ValueError, http.client.HTTPException) as error:  # nothing to send
        print("%s: %s" % (url, error))
        return 0, ""


def write(path, text):
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def text_of(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


PAGE = "<html><head><title>%s</title></head><body>%s</body></html>"

with tempfile.TemporaryDirectory() as home:
    # A site of today's shapes: pages and an image with parameters, an extensionless page, a
    # name with a blank, a page in a folder.
    served = os.path.join(home, "served")
    os.makedirs(os.path.join(served, "dir"))
    write(os.path.join(served, "index.htm"), PAGE % (
        "Home", "<a href='list.php?p=2'>list</a> <a href='search?q=red'>search</a> "
                "<img src='pic.gif?v=1'> <a href='a%20b.htm'>blank</a> "
                "<a href='./dir/page.htm'>page</a>"))
    write(os.path.join(served, "dir", "page.htm"), PAGE % ("Page", "<a href='../'>up</a>"))
    write(os.path.join(served, "a b.htm"), PAGE % ("Blank", ""))
    with open(os.path.join(served, "pic.gif"), "wb") as handle:
        handle.write(b"GIF89a\x01\x00\x01\x00")
    routes = os.path.join(home, "routes.json")
    with open(routes, "w") as handle:
        json.dump({"routes": [
            {"path": "/list.php", "status": 200, "headers": {"Content-Type": "text/html"},
             "body": PAGE % ("List {{query}}", "list")},
            {"path": "/search", "status": 200, "headers": {"Content-Type": "text/html"},
             "body": PAGE % ("Search {{query}}", "found")}]}, handle)
    server = subprocess.Popen([sys.executable, testserver, "--root", served, "--routes", routes],
                              stdout=subprocess.PIPE, text=True)
    env = environment(home)

    def run(*args, environ=None):
        return subprocess.run([cli, *args], env=environ or env, capture_output=True, text=True,
                              timeout=120, stdin=subprocess.DEVNULL)

    try:
        port = int(server.stdout.readline().split()[1])
        site = "http://127.0.0.1:%d" % port
        folder = "127.0.0.1.%d" % port
        # Deep enough that a name climbing two folders still lands inside the test's home.
        projects = os.path.join(home, "projects", "deep")

        # ---- Report and server addresses answer 200, for either kind of local copy ----
        for mode in ("localize", "download"):
            name = mode.capitalize()
            made = run("quick", name, site + "/index.htm", "--project-dir", projects, "--mode",
                       mode, "--run")
            check(made.returncode == 0, "%s: quick --run maps the site: %s" % (mode, made.stderr))
            project = os.path.join(projects, name, name + ".lmp")
            serving = subprocess.Popen([cli, "serve", project, "--port", str(free_port())],
                                       env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True, stdin=subprocess.DEVNULL)
            try:
                first = serving.stdout.readline()
                found = re.search(r"at http://127\.0\.0\.1:(\d+)/", first)
                check(found is not None, "%s: serve says where it serves: %r" % (mode, first))
                if not found:
                    continue
                serve = "http://127.0.0.1:%s" % found.group(1)
                reported = run("report", project, "files", "links", "--port", found.group(1))
                check(reported.returncode == 0, "%s: report writes: %s" % (mode, reported.stderr))
                files = text_of(os.path.join(projects, name, name + "FilesReport.htm"))
                addresses = set(re.findall(r"href='(%s/[^']*)'" % re.escape(serve), files))
                check(len(addresses) >= 6, "%s: the reports link the saved files: %s"
                      % (mode, sorted(addresses)))
                check(all(a.startswith("%s/%s/" % (serve, folder)) for a in addresses),
                      "%s: report addresses name the site's folder %s: %s"
                      % (mode, folder, sorted(addresses)))
                for address in sorted(addresses):
                    status, _ = fetch(address)
                    check(status == 200, "%s: report address %s answers %d"
                          % (mode, address, status))
                # The server's own form of an address with parameters: the URL's path below the
                # site's folder.
                for path, title in (("list.php?p=2", "List p=2"), ("search?q=red", "Search q=red"),
                                    ("pic.gif?v=1", None), ("a%20b.htm", "Blank"),
                                    ("dir/page.htm", "Page")):
                    status, body = fetch("%s/%s/%s" % (serve, folder, path))
                    check(status == 200 and (title is None or title in body),
                          "%s: server address /%s/%s answers %d with %r"
                          % (mode, folder, path, status, title))
                # A project of one site: its reports are about that site.
                for kind in ("Files", "LinkSummary"):
                    text = text_of(os.path.join(projects, name, name + kind + "Report.htm"))
                    check("<small><b>%s</b></small></p>" % site in text
                          and "All Web Sites" not in text,
                          "%s: the %s report is headed with the only site" % (mode, kind))
            finally:
                serving.terminate()
                serving.wait(timeout=30)

        # ---- A project name that climbs never takes the reports out of the project folder ----
        project = os.path.join(projects, "Localize", "Localize.lmp")
        text = text_of(project)
        write(project, text.replace("projectname='Localize'",
                                    "projectname='..&#47;..&#47;Climbed'", 1))
        above = (projects, os.path.dirname(projects))
        before = [sorted(os.listdir(d)) for d in above]
        climbed = run("report", project)
        check(climbed.returncode == 0, "report of a climbing name writes: " + climbed.stderr)
        written = [line for line in climbed.stdout.splitlines() if line]
        check(len(written) == 10 and all(os.path.dirname(p) == os.path.join(projects, "Localize")
                                         for p in written),
              "every report lands in the project folder: %s" % written)
        check([sorted(os.listdir(d)) for d in above] == before,
              "nothing is written above the project folder")
        check(all(os.path.basename(p).startswith("....Climbed") for p in written),
              "report names keep the name's safe characters: %s" % written)
        write(project, text)

        # ---- Export delimiters: what the help names on standard output, extensions with --out ----
        for name, delimiter in (("comma", ","), ("tab", "\t"), ("semicolon", ";"), ("pipe", "|"),
                                ("space", " "), ("none", ""), (";", ";"), (":", ":"), ("|", "|"),
                                (None, "\t")):
            args = ["export", project, "pages", "--fields", "HTTP_STATUS,FILE_SIZE"]
            if name is not None:
                args += ["--delimiter", name]
            exported = run(*args)
            lines = exported.stdout.splitlines() or [""]
            check(exported.returncode == 0 and lines[0] == "HTTP_STATUS" + delimiter + "FILE_SIZE",
                  "export --delimiter %r on standard output: %d %r %s"
                  % (name, exported.returncode, lines[0], exported.stderr))
        for name in ('"', "ab", "\n"):
            refused = run("export", project, "pages", "--delimiter", name)
            check(refused.returncode == 1 and "--delimiter" in refused.stderr,
                  "export --delimiter %r is refused with a reason: %s" % (name, refused.stderr))
        for file, name, delimiter in (("x.csv", None, ","), ("x.csv", "comma", ","),
                                      ("x.tab", None, "\t"), ("x.txt", None, "\t"),
                                      ("x.txt", "pipe", "|"), ("x.asc", "space", " "),
                                      ("x", "comma", ","), ("x.dat", None, ""),
                                      ("x.csv", "semicolon", None), ("x.tab", "comma", None),
                                      ("x.dat", "tab", None)):
            out = os.path.join(home, file)
            if os.path.exists(out):
                os.remove(out)
            args = ["export", project, "pages", "--fields", "HTTP_STATUS,FILE_SIZE", "--out", out]
            if name is not None:
                args += ["--delimiter", name]
            exported = run(*args)
            if delimiter is None:
                check(exported.returncode == 1 and not os.path.exists(out),
                      "export --out %s --delimiter %s is refused: %s" % (file, name, exported.stderr))
            else:
                header = open(out, newline="").read().split("\r\n")[0] if os.path.exists(out) else ""
                check(exported.returncode == 0 and header == "HTTP_STATUS" + delimiter + "FILE_SIZE",
                      "export --out %s --delimiter %s: %d %r" % (file, name, exported.returncode,
                                                                 header))
        helped = run("export", "--help").stdout
        check("on standard output" in helped and ".csv comma" in helped,
              "export --help says which delimiters go where")

        # ---- The command line itself ----
        version = run("--version")
        found = re.fullmatch(r"linkmoor-cli \(Linkmoor Spider\) (\d+\.\d+(\.\d+)*)\n",
                             version.stdout)
        check(version.returncode == 0 and found is not None,
              "--version prints the name and version: %r" % version.stdout)
        if found:
            title = "<title>Linkmoor Spider %s Files Report</title>" % found.group(1)
            check(title in text_of(os.path.join(projects, "Localize", "LocalizeFilesReport.htm")),
                  "reports carry the version --version prints")
        bare = run()
        check(bare.returncode == 1 and "Usage:" in bare.stderr and not bare.stdout,
              "no command: the usage on stderr and exit 1 (%d)" % bare.returncode)
        check(run("--help").returncode == 0, "--help still exits 0")

        # ---- A missing data folder stops every command and says where it looked ----
        nowhere = os.path.join(home, "no-data")
        os.makedirs(nowhere)
        bare_home = os.path.join(home, "bare-home")
        os.makedirs(bare_home)
        broken = dict(environment(bare_home), LINKMOOR_DATA_DIR=nowhere)
        user_copy = os.path.join(bare_home, "data", "linkmoor", "Linkmoor.ext")
        requests = json.loads(fetch(site + "/__stats")[1])["requests"]
        for command in (["map", project, "--restart"], ["status", project],
                        ["quick", "Broken", site + "/index.htm", "--project-dir", bare_home,
                         "--run"]):
            stopped = run(*command, environ=broken)
            check(stopped.returncode == 1 and os.path.join(nowhere, "Linkmoor.ext") in stopped.stderr
                  and user_copy in stopped.stderr,
                  "%s without data: exit 1 naming where it looked: %d %r"
                  % (command[0], stopped.returncode, stopped.stderr))
        check(json.loads(fetch(site + "/__stats")[1])["requests"] == requests,
              "nothing is crawled without file types")
        check(not os.path.exists(os.path.join(bare_home, "Broken")), "nothing is made either")
    finally:
        server.kill()
        server.wait()

finish()
