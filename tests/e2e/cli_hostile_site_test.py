#!/usr/bin/env python3
"""linkmoor-cli localizing one hostile site whose start page links every misbehaviour at once: a
body that drips, headers then silence, a chunked body without end, a crawler trap, a redirect to
another server and a page named like the site log. The crawl ends by itself, memory stays bounded,
the other server is never asked, the log keeps its name and the project saves.

Usage: cli_hostile_site_test.py LINKMOOR_CLI TESTSERVER"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import urllib.request

from clitest import check, environment, finish, start_server

cli, testserver = sys.argv[1:3]


def requests_of(base):
    return json.load(urllib.request.urlopen(base + "/__stats"))["requests"]


with tempfile.TemporaryDirectory() as home:
    site = os.path.join(home, "site")
    other_root = os.path.join(home, "other")
    os.makedirs(site)
    os.makedirs(other_root)
    other, other_base = start_server(testserver, other_root)
    server, base = start_server(testserver, site)
    try:
        links = [
            "/__case/drip?rate=2",
            "/__case/stall?seconds=60&after=headers",
            "/__case/endless",
            "/__case/trap/",
            "/__case/redirect?to=" + urllib.request.quote(other_base + "/secret", safe=""),
            "./LinkmoorSpider.log",
            "./about",
        ]
        with open(os.path.join(site, "index.html"), "w") as page:
            page.write("<html><head><title>Hostile</title></head><body>%s</body></html>"
                       % "".join("<a href='%s'>x</a>\n" % link for link in links))
        with open(os.path.join(site, "LinkmoorSpider.log"), "w") as page:
            page.write("downloaded, not the log\n")
        with open(os.path.join(site, "about"), "w") as page:
            page.write("<html><body>an ordinary page</body></html>")

        env = environment(home)
        made = subprocess.run(
            [cli, "quick", "Hostile", base + "/index.html", "--project-dir", home,
             "--mode", "localize", "--set", "timeout=2", "--set", "maxfilesize=1000000",
             "--set", "discardedlinks=1"],
            env=env, capture_output=True, text=True, timeout=60)
        check(made.returncode == 0, "quick makes the project: " + made.stderr)
        project = os.path.join(home, "Hostile", "Hostile.lmp")
        before = requests_of(other_base)

        mapping = subprocess.run([cli, "map", project], env=env, capture_output=True, text=True,
                                 timeout=240, stdin=subprocess.DEVNULL)
        peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        check(mapping.returncode in (0, 2), "map ends by itself: %d %s"
              % (mapping.returncode, mapping.stderr[-300:]))
        check(peak_kb < 300 * 1024, "memory stays bounded: %d KB at the peak" % peak_kb)
        check(requests_of(other_base) == before, "the other server is never asked")

        status = subprocess.run([cli, "status", project], env=env, capture_output=True,
                                text=True, timeout=60)
        check(status.returncode == 0 and "Site Done" in status.stdout,
              "the project saved a finished site: " + status.stdout)
        with open(project, encoding="utf-8") as handle:
            saved = handle.read()
        for reason in ("Repeating&#32;Path", "URL&#32;Too&#32;Long"):
            check(reason in saved, "the trap's links are discarded as " + reason)
        check("secret" in saved, "the other server's page is recorded as a link")
        check(saved.count("<File ") < 60, "the trap ends: %d files" % saved.count("<File "))

        folder = os.path.join(home, "Hostile", "127.0.0.1.%s" % base.rsplit(":", 1)[1])
        if not os.path.isdir(folder):
            folder = next((os.path.join(home, "Hostile", d)
                           for d in os.listdir(os.path.join(home, "Hostile"))
                           if d.startswith("127.0.0.1")), folder)
        with open(os.path.join(folder, "LinkmoorSpider.log"), encoding="utf-8",
                  errors="replace") as handle:
            log = handle.read()
        check("==========" in log and "downloaded, not the log" not in log,
              "the site log keeps its name and its lines")
        copy = os.path.join(folder, "LinkmoorSpider@.log")
        check(os.path.isfile(copy), "the downloaded page named like the log is kept beside it")
        leftovers = [name for _, _, names in os.walk(folder) for name in names
                     if ".part-" in name]
        check(not leftovers, "no partial file stays behind: %s" % leftovers)
    finally:
        server.kill()
        other.kill()
        server.wait()
        other.wait()

finish()
