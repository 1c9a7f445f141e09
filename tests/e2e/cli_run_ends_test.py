#!/usr/bin/env python3
"""How a run of linkmoor-cli map ends: a site that a script stops stays stopped, with its log
whole; --restart maps a finished project again from the start; every run ends saved, whatever
autosavedone says; a site that unloads when done is saved unloaded.

Usage: cli_run_ends_test.py LINKMOOR_CLI TESTSERVER SITE ROUTES"""
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.request

from clitest import (check, environment, finish, runner, site_log, start_server, text_of,
                     write)

cli, testserver, site, routes = sys.argv[1:5]
server, base = start_server(testserver, site, routes)
try:
    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        # Never the project's folder: what the project names must not depend on it.
        work = os.path.join(home, "work")
        os.makedirs(work)

        run = runner(cli, env, work)

        def requests():
            with urllib.request.urlopen(base + "/__stats?reset=1") as answer:
                return json.load(answer)["requests"]

        def status(project):
            """The state and the files of the project's only site, as saved."""
            line = run("status", project).stdout.splitlines()[0].split("\t")
            return line[1], int(line[2].split()[0])

        def quick(name, *settings):
            made = run("quick", name, base + "/index.html", "--project-dir", home, "--mode",
                       "map", *[word for setting in settings for word in ("--set", setting)])
            check(made is not None and made.returncode == 0, "quick makes " + name)
            return os.path.join(home, name, name + ".lmp")

        # ---- A script that stops its site: the run ends, and the site stays paused ----
        stopped = quick("Stopped")
        script = os.path.join(home, "Stopped", "stop.js")
        write(script,
              "function OnFile(root, file) { return /missing\\.htm$/.test(file) ? 1 : 0; }\n"
              "function OnPause() { return 4; }\n")
        text = text_of(stopped)
        text = text.replace("scriptfilename=''", "scriptfilename='%s'" % script)
        text = text.replace("<ScriptEventList>\n", "<ScriptEventList>\n"
                            "<ScriptEvent name='OnFile' filefilter='' enabled='1' type='16' "
                            "filters='-1' />\n<ScriptEvent name='OnPause' filefilter='' "
                            "enabled='1' type='4' filters='-1' />\n")
        text = text.replace("autosavepaused='1'", "autosavepaused='0'")
        write(stopped, text)
        requests()
        mapped = run("map", stopped, "--allow-scripts")
        sent = requests()
        check(mapped is not None, "a site its script stops does not run for ever")
        if mapped is not None:
            check(mapped.returncode == 0 and mapped.stdout.rstrip().endswith("Paused."),
                  "the run ends paused: %r %r" % (mapped.stdout[-200:], mapped.stderr))
            check(mapped.stdout.count(": Paused") == 1, "paused once: " + mapped.stdout)
        check(sent < 15, "the stopped site was not started again: %d requests" % sent)
        state, files = status(stopped)
        check(state == "Paused" and 0 < files < 11,
              "saved paused though autosavepaused is off: %s, %d files" % (state, files))
        log = site_log(os.path.dirname(stopped))
        check(log.startswith("Loading Script: " + script), "the log begins with the session")
        check(log.count("OnFile() Returned 1") == 1 and log.count("Calling: OnPause()") == 1,
              "the log holds the stopped session whole: " + log[-400:])
        check(log.count("\r\n========== ") == files + 1,
              "a file header for every file done, and the one the script stopped at")

        # ---- --restart resets every site, then maps it from its start page ----
        done = quick("Done")
        check(run("map", done).returncode == 0, "the project is mapped to its end")
        check(status(done) == ("Site Done", 11), "the whole fixture site: %s" % (status(done),))
        requests()
        again = run("map", done, "--restart")
        sent = requests()
        check(again.returncode == 0 and "Done!" in again.stdout, "restarted to its end")
        check(sent >= 11, "every file fetched again: %d requests" % sent)
        check(status(done) == ("Site Done", 11), "reset, not added to: %s" % (status(done),))
        check(site_log(os.path.dirname(done)).count("\r\n========== ") == 11, "the log is the new run's")

        # ---- Every run from the command line ends saved ----
        unsaved = quick("Unsaved")
        check(run("set", unsaved, "--project", "autosavedone=0").returncode == 0,
              "autosavedone is turned off")
        ended = run("map", unsaved)
        check(ended.returncode == 0 and "Done!" in ended.stdout, "mapped to its end")
        check(status(unsaved) == ("Site Done", 11), "saved all the same: %s" % (status(unsaved),))
        check("autosavedone='0'" in text_of(unsaved), "the setting keeps its value")

        # ---- A site that unloads when done is saved unloaded ----
        unloaded = quick("Unloaded", "unloadwhendone=1")
        ended = run("map", unloaded)
        check(ended.returncode == 0 and "Done!" in ended.stdout, "mapped to its end")
        check(status(unloaded) == ("Unloaded", 11), "saved unloaded: %s" % (status(unloaded),))
        listed = re.search(r"<FileList>(.*?)</FileList>", text_of(unloaded), re.S)
        check(listed is None or "index.html" not in listed.group(1),
              "the unloaded site's files are not saved")
finally:
    server.kill()
    server.wait()

finish()
