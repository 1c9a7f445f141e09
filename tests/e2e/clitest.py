"""Shared parts of the linkmoor-cli tests: checks that collect failures, the
test server on a folder, and an environment whose home is the test's own."""
import os
import subprocess
import sys

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def finish():
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")


def start_server(testserver, root):
    """The test server on root, and its base URL."""
    server = subprocess.Popen([sys.executable, testserver, "--root", root],
                              stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline().split()[1])
    return server, "http://127.0.0.1:%d" % port


def environment(home):
    """Settings, data and the user's files below home; loopback never proxied."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config",
               XDG_DATA_HOME=os.path.join(home, "data"), no_proxy="127.0.0.1",
               NO_PROXY="127.0.0.1")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("LINKMOOR_PASSWORD", None)
    return env
