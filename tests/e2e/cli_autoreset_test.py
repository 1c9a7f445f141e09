#!/usr/bin/env python3
"""linkmoor-cli map with autoreset: a site that only ended a session (its file
limit) continues where it stopped instead of being reset.

Usage: cli_autoreset_test.py LINKMOOR_CLI TESTSERVER SITE ROUTES"""
import os
import re
import subprocess
import sys
import tempfile

cli, testserver, site, routes = sys.argv[1:5]
server = subprocess.Popen([sys.executable, testserver, "--root", site, "--routes", routes],
                          stdout=subprocess.PIPE, text=True)
try:
    port = int(server.stdout.readline().split()[1])
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config",
                   no_proxy="127.0.0.1", NO_PROXY="127.0.0.1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)

        def run(*args):
            return subprocess.run([cli, *args], env=env, capture_output=True, text=True,
                                  timeout=120)

        run("quick", "Demo", "http://127.0.0.1:%d/index.html" % port, "--project-dir", home)
        project = os.path.join(home, "Demo", "Demo.lmp")
        with open(project, encoding="utf-8") as handle:
            text = handle.read()
        text = text.replace("autoreset='0'", "autoreset='1'")
        text = re.sub(r"maxfiles='\d+'", "maxfiles='2'", text)
        with open(project, "w", encoding="utf-8") as handle:
            handle.write(text)

        def files():
            line = run("status", project).stdout.splitlines()[0]
            return line.split("\t")[1], int(line.split("\t")[2].split()[0])

        run("map", project)
        first = files()
        run("map", project)
        second = files()
        expected = [("Session Done", 2), ("Session Done", 4)]
        if [first, second] != expected:
            print("expected %s, got %s" % (expected, [first, second]))
            sys.exit(1)
finally:
    server.kill()
    server.wait()
