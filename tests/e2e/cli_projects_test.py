#!/usr/bin/env python3
"""Project files are outside input: corrupt ones are refused with exit 1, paths they name outside
their folder are used only with consent, and a map killed at any moment leaves a project that
opens and holds at least what its last automatic save held.

Usage: cli_projects_test.py LINKMOOR_CLI TESTSERVER"""
import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

from clitest import check, environment, finish

cli, testserver = sys.argv[1:3]


def text_of(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


with tempfile.TemporaryDirectory() as home:
    # An endless site of extensionless query pages, ten links each, so that a crawl is always
    # still running when it is killed.
    routes = os.path.join(home, "routes.json")
    links = "".join("<a href='p?{{query}}%d'>%d</a> " % (i, i) for i in range(10))
    with open(routes, "w") as handle:
        json.dump({"routes": [{"path": "/p", "status": 200,
                               "headers": {"Content-Type": "text/html"},
                               "body": "<html><head><title>P</title></head><body>%s"
                                       "</body></html>" % links}]}, handle)
    served = os.path.join(home, "served")
    os.makedirs(served)
    server = subprocess.Popen([sys.executable, testserver, "--root", served, "--routes", routes],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        start = "http://127.0.0.1:%d/p" % port
        env = environment(home)

        def run(*args):
            return subprocess.run([cli, *args], env=env, capture_output=True, text=True,
                                  timeout=120, stdin=subprocess.DEVNULL)

        def files_of(project):
            result = run("status", project)
            if result.returncode != 0 or not result.stdout:
                return None
            return int(result.stdout.splitlines()[0].split("\t")[2].split()[0])

        # ---- Corrupt project files: each a clear error and exit 1, for every command ----
        bad = os.path.join(home, "bad")
        os.makedirs(bad)
        good = run("quick", "Good", start, "--project-dir", home, "--set", "maxfiles=1")
        check(good.returncode == 0, "quick makes a project: " + good.stderr)
        whole = text_of(os.path.join(home, "Good", "Good.lmp"))
        cut = whole.index("<LinkmoorProject ")
        rng = random.Random(18)
        corrupt = {
            "empty.lmp": b"",
            "random.lmp": bytes(rng.randrange(256) for _ in range(4096)),
            "nul.lmp": b"\0" * 1024,
            "header-only.lmp": whole[:cut].encode(),
            "cut-in-tag.lmp": whole[:cut + 20].encode(),
            "not-xml.lmp": b"projectname=Good\nlocalpath=/etc\n",
            "other-xml.lmp": b"<?xml version='1.0'?><html><body>no project</body></html>",
        }
        for name, data in corrupt.items():
            with open(os.path.join(bad, name), "wb") as handle:
                handle.write(data)
        os.makedirs(os.path.join(bad, "folder.lmp"))
        os.symlink("/dev/zero", os.path.join(bad, "device.lmp"))
        names = sorted(list(corrupt) + ["folder.lmp", "device.lmp", "missing.lmp"])
        for name in names:
            path = os.path.join(bad, name)
            for command in (["status"], ["map"], ["report"], ["export", "pages"],
                            ["set", "--project"]):
                result = run(command[0], path, *command[1:])
                check(result.returncode == 1 and result.stderr.strip(),
                      "%s %s: exit 1 with a message (got %d, %r)"
                      % (command[0], name, result.returncode, result.stderr[-200:]))
        # A file cut short after its project element still opens, with what it holds.
        write(os.path.join(bad, "cut-after.lmp"), whole[:whole.index("<WebSiteList>")])
        check(run("status", os.path.join(bad, "cut-after.lmp")).returncode == 0,
              "a file cut after its project element opens")

        # ---- Paths outside the project's folder need consent ----
        elsewhere = os.path.join(home, "elsewhere")
        os.makedirs(elsewhere)
        secret = os.path.join(elsewhere, "credentials")
        write(secret, "admin:hunter2\n/p?9\n")
        made = run("quick", "Far", start, "--project-dir", home, "--set", "maxfiles=3")
        check(made.returncode == 0, "quick makes a second project")
        far = os.path.join(home, "Far", "Far.lmp")
        text = text_of(far)
        text = re.sub(r"localpath='[^']*'", "localpath='%s'" % elsewhere, text, count=1)
        text = text.replace("todofilename=''", "todofilename='%s'" % secret)
        check("todofilename='%s'" % secret in text, "the fixture names a ToDo file")
        write(far, text)
        before = json.load(__import__("urllib.request").request.urlopen(
            "http://127.0.0.1:%d/__stats" % port))["requests"]
        refused = run("map", far)
        check(refused.returncode == 1, "map of a project naming outside paths needs consent")
        check(elsewhere in refused.stderr and secret in refused.stderr,
              "the refusal names each outside path: " + refused.stderr)
        check("--allow-outside-paths" in refused.stderr, "the refusal says how to consent")
        after = json.load(__import__("urllib.request").request.urlopen(
            "http://127.0.0.1:%d/__stats" % port))["requests"]
        check(after == before, "a refused map sends nothing")
        check(os.listdir(elsewhere) == ["credentials"], "a refused map writes nothing there")
        check(run("serve", far, "--port", "1").returncode == 1,
              "serve of a project with an outside local path needs consent")
        allowed = run("map", far, "--allow-outside-paths")
        check(allowed.returncode == 0, "with consent the project maps: " + allowed.stderr)
        check(len(os.listdir(elsewhere)) > 1, "with consent the copies go to the local path")

        # ---- kill -9 at random moments: the project opens every time and keeps its saves ----
        made = run("quick", "Killed", start, "--project-dir", home, "--set", "maxfiles=0",
                   "--set", "maxlinklevel=-1")
        check(made.returncode == 0, "quick makes the project to kill: " + made.stderr)
        killed = os.path.join(home, "Killed", "Killed.lmp")
        seen = 0
        for round in range(20):
            mapping = subprocess.Popen([cli, "map", killed, "--autosave-seconds", "1"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       stdin=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.3, 2.5))
            # Whatever is on disk now was saved whole: the kill may not take it away.
            saved = files_of(killed)
            mapping.send_signal(signal.SIGKILL)
            mapping.wait()
            now = files_of(killed)
            check(now is not None, "round %d: the project opens after kill -9" % round)
            if now is None:
                break
            check(saved is None or now >= saved,
                  "round %d: %d files after the kill, %s before" % (round, now, saved))
            seen = max(seen, now)
        check(seen > 0, "the automatic saves kept the crawl's progress")

        # A temporary file of a save that never finished goes when the project is opened.
        leftover = killed + ".saving"
        write(leftover, "<?xml version='1.0'?><Linkmoor><LinkmoorProj")
        old = time.time() - 60
        os.utime(leftover, (old, old))
        check(files_of(killed) is not None and not os.path.exists(leftover),
              "opening the project removes a leftover of an interrupted save")
    finally:
        server.kill()
        server.wait()

finish()
