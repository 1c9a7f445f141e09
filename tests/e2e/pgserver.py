"""A PostgreSQL server of the test's own: made in a scratch folder with initdb, on 127.0.0.1 and a
free port, with a password for its one user, and stopped and removed at the end. PostgreSQL
refuses to run as root, so a root test runs it as the user nobody.

    with PostgresServer() as server:   # server.skip says why when it cannot start
        server.connection              # an ODBC connection string without the password
        server.password
        server.query("SELECT ...")     # rows of psql's unaligned output"""
import glob
import os
import shutil
import socket
import subprocess
import tempfile


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _binaries():
    """The folder of initdb and pg_ctl: Debian keeps them out of PATH, one folder a version."""
    found = shutil.which("pg_ctl")
    if found:
        return os.path.dirname(os.path.realpath(found))
    versions = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"),
                      key=lambda p: int(p.split("/")[4]) if p.split("/")[4].isdigit() else 0)
    return os.path.dirname(versions[-1]) if versions else None


def odbc_driver():
    """The PostgreSQL ODBC driver's library (the Unicode one), or None."""
    for pattern in ("/usr/lib/*/odbc/psqlodbcw.so", "/usr/lib/odbc/psqlodbcw.so",
                    "/usr/lib64/psqlodbcw.so", "/usr/local/lib/psqlodbcw.so"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    return None


class PostgresServer:
    user = "linkmoor"
    password = "pg-s3cret;{x}"

    def __init__(self):
        self.skip = None
        self.folder = None
        self.port = None
        self.connection = None
        self._bin = None
        self._as = []

    def __enter__(self):
        self._bin = _binaries()
        driver = odbc_driver()
        if not self._bin or not shutil.which("psql"):
            self.skip = "PostgreSQL is not installed (Debian: postgresql)"
            return self
        if not driver:
            self.skip = "the PostgreSQL ODBC driver is not installed (Debian: odbc-postgresql)"
            return self
        self.folder = tempfile.mkdtemp(prefix="linkmoor-pg-")
        if os.geteuid() == 0:
            # nobody must reach and own the folder; it stays closed to everyone else.
            os.chmod(self.folder, 0o700)
            shutil.chown(self.folder, "nobody", "nogroup")
            self._as = ["runuser", "-u", "nobody", "--"]
        pwfile = os.path.join(self.folder, "pw")
        with open(pwfile, "w") as handle:
            handle.write(self.password + "\n")
        if self._as:
            shutil.chown(pwfile, "nobody", "nogroup")
        data = os.path.join(self.folder, "data")
        made = subprocess.run(self._as + [os.path.join(self._bin, "initdb"), "-D", data, "-U",
                                          self.user, "--pwfile", pwfile, "-A", "scram-sha-256",
                                          "-E", "UTF8", "--locale", "C"],
                              capture_output=True, text=True, timeout=120)
        os.remove(pwfile)
        if made.returncode != 0:
            raise RuntimeError("initdb failed: " + made.stderr)
        self.port = _free_port()
        started = subprocess.run(
            self._as + [os.path.join(self._bin, "pg_ctl"), "-D", data, "-l",
                        os.path.join(self.folder, "log"), "-w", "-t", "60", "-o",
                        "-c listen_addresses=127.0.0.1 -c unix_socket_directories=%s -p %d"
                        % (self.folder, self.port), "start"],
            capture_output=True, text=True, timeout=120)
        if started.returncode != 0:
            log = open(os.path.join(self.folder, "log")).read() if os.path.exists(
                os.path.join(self.folder, "log")) else ""
            raise RuntimeError("pg_ctl start failed: %s %s" % (started.stderr, log))
        self.connection = ("Driver=%s;Server=127.0.0.1;Port=%d;Database=postgres;UID=%s"
                           % (driver, self.port, self.user))
        return self

    def query(self, sql):
        """The rows of sql, each a list of its columns (psql's unaligned output, fields apart by
        a unit separator), read over TCP with the password."""
        env = dict(os.environ, PGPASSWORD=self.password, PGCONNECT_TIMEOUT="30")
        done = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-F", "\x1f", "-R", "\x1e",
                               "-h", "127.0.0.1", "-p", str(self.port), "-U", self.user,
                               "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-c", sql],
                              capture_output=True, text=True, env=env, timeout=60)
        if done.returncode != 0:
            raise RuntimeError("psql %s: %s" % (sql, done.stderr))
        text = done.stdout.rstrip("\n")
        return [row.split("\x1f") for row in text.split("\x1e") if row != ""]

    def __exit__(self, *exc):
        if self.port:
            subprocess.run(self._as + [os.path.join(self._bin, "pg_ctl"), "-D",
                                       os.path.join(self.folder, "data"), "-m", "immediate",
                                       "-w", "stop"], capture_output=True, timeout=120)
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
        return False
