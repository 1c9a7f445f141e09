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


def start_server(testserver, root, routes=None):
    """The test server on root, with the routes file when given, and its base URL."""
    server = subprocess.Popen([sys.executable, testserver, "--root", root] +
                              (["--routes", routes] if routes else []),
                              stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline().split()[1])
    return server, "http://127.0.0.1:%d" % port


def runner(cli, env, cwd=None):
    """run(*args, timeout=60): linkmoor-cli run with args in env and cwd, its output captured;
    None when it outlasts the timeout (and is killed)."""
    def run(*args, timeout=60):
        try:
            return subprocess.run([cli, *args], env=env, cwd=cwd, capture_output=True, text=True,
                                  timeout=timeout, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return None
    return run


def text_of(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def write(path, text):
    """Writes text to path, its folder made first."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def site_log(folder):
    """The first site log found below folder, as text; empty when there is none."""
    for where, _, files in os.walk(folder):
        if "LinkmoorSpider.log" in files:
            with open(os.path.join(where, "LinkmoorSpider.log"), "rb") as handle:
                return handle.read().decode("utf-8", "replace")
    return ""


def environment(home):
    """Settings, data and the user's files below home; loopback never proxied."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config",
               XDG_DATA_HOME=os.path.join(home, "data"), no_proxy="127.0.0.1",
               NO_PROXY="127.0.0.1")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("LINKMOOR_PASSWORD", None)
    return env
