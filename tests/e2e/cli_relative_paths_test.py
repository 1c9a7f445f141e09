#!/usr/bin/env python3
"""A relative path in a project file means one place, below the project's folder, whatever the
working directory of linkmoor-cli: the ToDo file, the script and the local path are checked and
used there, and a file that exists only in the working directory is never read or written.

Usage: cli_relative_paths_test.py LINKMOOR_CLI TESTSERVER SITE ROUTES"""
import os
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

from clitest import (check, environment, finish, runner, site_log, start_server, text_of,
                     write)


def status(answer):
    try:
        with urllib.request.urlopen(answer, timeout=10) as reply:
            return reply.status
    except urllib.error.HTTPError as error:
        return error.code
    except OSError:
        return None


cli, testserver, site, routes = sys.argv[1:5]
server, base = start_server(testserver, site, routes)
port = int(base.rsplit(":", 1)[1])
try:
    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        work = os.path.join(home, "work")
        os.makedirs(work)

        run = runner(cli, env, work)

        def project(name, mode, **paths):
            """A project of the fixture site whose site and project name paths as given."""
            made = run("quick", name, base + "/index.html", "--project-dir", home, "--mode", mode)
            check(made.returncode == 0, "quick makes " + name + ": " + made.stderr)
            path = os.path.join(home, name, name + ".lmp")
            text = text_of(path)
            for attribute, value in paths.items():
                empty = "%s=''" % attribute
                check(empty in text, "%s: the project names no %s yet" % (name, attribute))
                text = text.replace(empty, "%s='%s'" % (attribute, value), 1)
            write(path, text)
            return path, os.path.join(home, name)

        # A ToDo file that exists only in the working directory is never read, and the one of
        # the project's folder is.
        write(os.path.join(work, "list.todo"), "/sk_live_SECRET123token\n")
        todo, folder = project("Todo", "map", todofilename="list.todo")
        mapped = run("map", todo)
        check(mapped.returncode == 0, "mapped without consent: " + mapped.stderr)
        log = site_log(folder)
        check("sk_live_SECRET123token" not in text_of(todo) + log,
              "the working directory's ToDo file was not read")
        check("ERROR: Could Not Open ToDo File: " + os.path.join(folder, "list.todo") in log,
              "the ToDo file is looked for in the project's folder: " + log[:300])
        write(os.path.join(folder, "list.todo"), "sub/listed-in-todo.htm\n")
        check(run("map", todo, "--restart").returncode == 0, "mapped again")
        check("sub&#47;listed-in-todo.htm" in text_of(todo),
              "the project's own ToDo file is read from elsewhere")

        # A relative script is the project folder's.
        script, folder = project("Script", "map", scriptfilename="steer.js")
        write(os.path.join(folder, "steer.js"), "function OnStart(root, folder, todo) { return 5; }")
        write(os.path.join(work, "steer.js"), "function OnStart(root, folder, todo) { return 6; }")
        text = text_of(script).replace(
            "<ScriptEventList>\n", "<ScriptEventList>\n<ScriptEvent name='OnStart' "
            "filefilter='' enabled='1' type='1' filters='-1' />\n")
        write(script, text)
        check(run("map", script, "--allow-scripts").returncode == 0, "mapped with its script")
        log = site_log(folder)
        check("Loading Script: " + os.path.join(folder, "steer.js") in log and
              "OnStart() Returned 5" in log, "the project's script ran: " + log[:300])

        # A relative local path is below the project's folder, for the crawl and for serve.
        local, folder = project("Local", "download")
        text = text_of(local).replace("localpath=''", "localpath='dl'", 1)
        write(local, text)
        # The project's dl folder is not there yet: the crawl makes it.
        os.makedirs(os.path.join(work, "dl"))
        check(run("map", local).returncode == 0, "mapped into dl")
        check(os.path.isfile(os.path.join(folder, "dl", "127.0.0.1.%d" % port, "index.html")),
              "the copies are in the project's dl folder")
        check(os.listdir(os.path.join(work, "dl")) == [], "nothing in the working directory's")
        write(os.path.join(work, "dl", "only-here.txt"), "the working directory's")
        served = subprocess.Popen([cli, "serve", local], env=env, cwd=work,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                  stdin=subprocess.DEVNULL)
        try:
            first = served.stdout.readline()
            check(first.startswith("Serving %s at " % os.path.join(folder, "dl")),
                  "serve hands out the project's dl folder: " + first)
            address = first.split()[-1].rstrip("/")
            check(status(address + "/127.0.0.1.%d/index.html" % port) == 200,
                  "serve hands out the project's copies")
            check(status(address + "/only-here.txt") == 404,
                  "serve hands out nothing of the working directory")
        finally:
            served.terminate()
            served.wait(10)

        # set --project takes a relative local path as the project's folder's.
        changed = run("set", local, "--project", "localpath=dl2")
        check(changed.returncode == 0, "set localpath=dl2: " + changed.stderr)
        check("localpath='%s'" % os.path.join(folder, "dl2").replace("/", "&#47;")
              in text_of(local), "stored below the project's folder")
        check(os.path.isdir(os.path.join(folder, "dl2")) and
              not os.path.exists(os.path.join(work, "dl2")), "the folder made there")

        # A relative path that climbs out of the folder still needs consent, and is named as
        # the place it means.
        outside, folder = project("Climb", "map", todofilename="../work/list.todo")
        refused = run("map", outside)
        check(refused.returncode == 1 and os.path.join(work, "list.todo") in refused.stderr,
              "a relative path out of the folder needs consent: " + refused.stderr)
finally:
    server.kill()
    server.wait()

finish()
