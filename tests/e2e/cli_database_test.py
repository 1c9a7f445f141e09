#!/usr/bin/env python3
"""linkmoor-cli export database into a real SQLite database through the SQLite ODBC driver and
into a real PostgreSQL server (started here, on 127.0.0.1) through its ODBC driver: the crawl of a
fixture site goes in, hostile values (quotes, SQL of their own, 64 KB titles, bytes that are no
UTF-8) read back as they went, exporting again replaces the project's rows, --keep-history keeps
them, a failure keeps nothing, and a password never shows.

Usage: cli_database_test.py LINKMOOR_CLI TESTSERVER SQLITE_ODBC_DRIVER"""
import glob
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

from clitest import check, environment, finish, start_server, text_of
from pgserver import PostgresServer

cli, testserver, sqlite_driver = sys.argv[1:4]

PAGE = "<html><head><title>%s</title>%s</head><body>%s</body></html>"
INJECTION = "'); DROP TABLE files; --"
# The page scan drops quotes from a meta tag's content; what it keeps is SQL still.
META = "x); DELETE FROM files; -- \u00e9"
QUOTED = "It's \"quoted\" \\ back"
WIDE = "\u20ac \u65e5\u672c \U0001F600"
# 64 KB and more, with quotes and characters of several bytes all through it.
BIG = ("x'\"\u00e9" * 16400)[:65600]


def escape(text):
    """An attribute value as a project file writes it (bytes that are no UTF-8 as &#NNN;)."""
    data = text.encode("utf-8", "surrogateescape") if isinstance(text, str) else text
    out = []
    for char in data.decode("utf-8", "surrogateescape"):
        if "\udc80" <= char <= "\udcff":
            out.append("&#%d;" % (ord(char) - 0xdc00))
        else:
            out.append({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&#34;", "'": "&#39;",
                        "*": "&#42;", "%": "&#37;", " ": "&#32;", "/": "&#47;"}.get(char, char))
    return "".join(out)


def set_title(project, path, title):
    """Gives the file at path (below the root) another title in the project file."""
    text = open(project, encoding="utf-8", errors="surrogateescape").read()
    pattern = r"(<File [^\n]*url='%s' [^\n]*title=')[^']*(' >)" % re.escape(escape(path))
    changed, count = re.subn(pattern, lambda m: m.group(1) + escape(title) + m.group(2), text)
    check(count == 1, "the project names %s once" % path)
    open(project, "w", encoding="utf-8", errors="surrogateescape").write(changed)


with tempfile.TemporaryDirectory() as home:
    served = os.path.join(home, "served")
    os.makedirs(served)
    pages = {
        "index.htm": PAGE % ("Home", "<meta name='description' content='%s'>" % META,
                             "<a href='q.htm'>q</a> <a href='inj.htm?a=1&amp;b=2'>inj</a> "
                             "<a href='latin.htm'>latin</a> <a href='wide.htm'>wide</a> "
                             "<a href='big.htm'>big</a> <a href='gone.htm'>gone</a> "
                             "<a href='private/x.htm'>private</a> "
                             "<a href='mailto:joe@example.com'>mail</a>"),
        "q.htm": PAGE % (QUOTED, "", "<a href='index.htm'>home</a>"),
        "inj.htm": PAGE % (INJECTION, "", ""),
        "wide.htm": PAGE % (WIDE, "", ""),
        "big.htm": PAGE % ("Big", "", ""),
    }
    for name, body in pages.items():
        open(os.path.join(served, name), "w", encoding="utf-8").write(body)
    # A page in Latin-1 that says nothing of its character set.
    open(os.path.join(served, "latin.htm"), "wb").write(
        b"<html><head><title>caf\xe9 \xff!</title></head><body></body></html>")

    server, base = start_server(testserver, served)
    env = environment(home)

    def run(*args, **extra):
        return subprocess.run([cli, *args], env=dict(env, **extra), capture_output=True,
                              text=True, timeout=300, stdin=subprocess.DEVNULL)

    try:
        made = run("quick", "Db", base + "/index.htm", "--project-dir", home, "--mode", "map",
                   "--exclude", "private", "--set", "detailedlinks=1", "--set",
                   "discardedlinks=1", "--set", "savemetatags=1", "--set",
                   "saveserverresponse=1", "--run")
        check(made.returncode == 0, "the fixture site is mapped: " + made.stderr)
    finally:
        server.kill()
        server.wait()
    project = os.path.join(home, "Db", "Db.lmp")
    set_title(project, "big.htm", BIG)
    titles = {base + "/q.htm": QUOTED, base + "/inj.htm?a=1&b=2": INJECTION,
              base + "/wide.htm": WIDE, base + "/big.htm": BIG,
              # What no text column can hold: each byte that is no UTF-8 becomes U+FFFD.
              base + "/latin.htm": "caf\ufffd \ufffd!", base + "/index.htm": "Home"}
    pages_listed = [line for line in run("export", project, "page-list").stdout.splitlines()
                    if line]

    def check_rows(name, query):
        """The rows of the export, read back by query(sql) as lists of texts."""
        files = {url: title for url, title in query("SELECT url, title FROM files")}
        check(sorted(files) == sorted(pages_listed),
              "%s: a files row for every page: %s" % (name, sorted(files)))
        for url, title in titles.items():
            check(files.get(url) == title, "%s: the title of %s reads back as it went: %r"
                  % (name, url, (files.get(url) or "")[:80]))
        meta = query("SELECT name, value FROM meta_tags")
        check(["description", META] in meta, "%s: the meta tag: %s" % (name, meta))
        headers = query("SELECT COUNT(*) FROM response_headers")[0][0]
        check(int(headers) >= 5 * len(pages_listed), "%s: response headers: %s" % (name, headers))
        links = query("SELECT from_url, to_url, position, status FROM links WHERE from_url = '%s' "
                      "ORDER BY position" % (base + "/index.htm"))
        gone = [row for row in links if row[1] == base + "/gone.htm"]
        check(len(links) >= 6 and gone and gone[0][3] == "404",
              "%s: the home page's links with their status: %s" % (name, links))
        discarded = query("SELECT url, reason FROM discarded_links")
        check(any(url.endswith("/private/x.htm") for url, _ in discarded),
              "%s: the discarded link with its reason: %s" % (name, discarded))

    # ---- SQLite, through the SQLite ODBC driver ----
    database = os.path.join(home, "export.db")
    sqlite_connect = "Driver=%s;Database=%s" % (sqlite_driver, database)

    def sqlite_query(sql):
        with sqlite3.connect(database) as db:
            return [[str(v) if v is not None else None for v in row]
                    for row in db.execute(sql).fetchall()]

    first = run("export", project, "database", "--connect", sqlite_connect)
    check(first.returncode == 0 and "Exported crawl 1 of project 1" in first.stdout,
          "export into SQLite: %d %s %s" % (first.returncode, first.stdout, first.stderr))
    check(sorted(r[0] for r in sqlite_query("SELECT name FROM sqlite_master WHERE type='table'"))
          == sorted(["projects", "crawls", "sites", "files", "links", "meta_tags",
                     "response_headers", "discarded_links"]), "SQLite: every table is made")
    check_rows("SQLite", sqlite_query)
    again = run("export", project, "database", "--connect", sqlite_connect)
    check(again.returncode == 0 and "replaced 1 earlier crawl" in again.stdout,
          "exporting again replaces the crawl: " + again.stdout + again.stderr)
    check(sqlite_query("SELECT COUNT(*) FROM crawls") == [["1"]] and
          sqlite_query("SELECT COUNT(*) FROM files") == [[str(len(pages_listed))]],
          "SQLite holds one current copy")
    kept = run("export", project, "database", "--connect", sqlite_connect, "--keep-history")
    check(kept.returncode == 0 and sqlite_query("SELECT COUNT(*) FROM crawls") == [["2"]] and
          sqlite_query("SELECT COUNT(DISTINCT crawl_id) FROM files") == [["2"]],
          "--keep-history adds a crawl: " + kept.stderr)
    check(sqlite_query("SELECT COUNT(*) FROM projects") == [["1"]], "one project all along")
    # A data source of the driver manager, by its name.
    odbc = os.path.join(home, "odbc")
    os.makedirs(odbc)
    with open(os.path.join(odbc, "odbc.ini"), "w") as handle:
        handle.write("[Linkmoor Crawls]\nDriver=%s\nDatabase=%s\n"
                     % (sqlite_driver, os.path.join(home, "dsn.db")))
    named = run("export", project, "database", "--dsn", "Linkmoor Crawls", ODBCSYSINI=odbc,
                ODBCINI=os.path.join(odbc, "odbc.ini"))
    check(named.returncode == 0 and "DSN=Linkmoor Crawls" in named.stdout,
          "export into a data source named with --dsn: %s %s" % (named.stdout, named.stderr))

    # A password is never an argument, nor shown; a connection that fails says why.
    for connect in (sqlite_connect + ";PWD=hunter2", sqlite_connect + ";Password={hunter2;}"):
        refused = run("export", project, "database", "--connect", connect)
        check(refused.returncode == 1 and "LINKMOOR_DATABASE_PASSWORD" in refused.stderr and
              "hunter2" not in refused.stdout + refused.stderr,
              "a password in --connect is refused unseen: " + refused.stderr)
    broken = run("export", project, "database", "--connect",
                  "Driver=%s/none.so;Database=x" % home, LINKMOOR_DATABASE_PASSWORD="hunter2")
    check(broken.returncode == 1 and "cannot connect to" in broken.stderr and
          "PWD=***" in broken.stderr and "hunter2" not in broken.stdout + broken.stderr,
          "a connection that fails says so without the password: " + broken.stderr)
    for args in (["--dsn", "x", "--connect", sqlite_connect], [], ["--connect", "Driver={x"],
                 ["--connect", sqlite_connect, "--out", "x"]):
        wrong = run("export", project, "database", *args)
        check(wrong.returncode == 1 and wrong.stderr, "database %s is refused: %s"
              % (args, wrong.stderr))
    # A table in the way: nothing of the export is kept, the earlier rows stay.
    with sqlite3.connect(database) as db:
        db.execute("DROP TABLE discarded_links")
        db.execute("CREATE TABLE discarded_links (other INTEGER NOT NULL)")
    failed = run("export", project, "database", "--connect", sqlite_connect)
    check(failed.returncode == 1 and "nothing was exported" in failed.stderr,
          "a failing export says so: " + failed.stderr)
    check(sqlite_query("SELECT COUNT(*) FROM crawls") == [["2"]],
          "a failed export keeps the crawls as they were")

    # ---- PostgreSQL, a real server with its ODBC driver ----
    with PostgresServer() as pg:
        if pg.skip:
            print("SKIPPED: the PostgreSQL part, since " + pg.skip)
        else:
            secret = {"LINKMOOR_DATABASE_PASSWORD": pg.password}

            pg_query = pg.query
            exported = run("export", project, "database", "--connect", pg.connection, **secret)
            check(exported.returncode == 0 and "PWD=***" in exported.stdout and
                  pg.password not in exported.stdout + exported.stderr,
                  "export into PostgreSQL: %d %s %s"
                  % (exported.returncode, exported.stdout, exported.stderr))
            # The texts that matter most are read as their bytes in hexadecimal, so nothing of
            # psql's output can change them.
            hexed = pg_query("SELECT encode(convert_to(url, 'UTF8'), 'hex'), "
                             "encode(convert_to(title, 'UTF8'), 'hex') FROM files")
            check_rows("PostgreSQL", lambda sql: [
                [bytes.fromhex(u).decode("utf-8"), bytes.fromhex(t).decode("utf-8")]
                for u, t in hexed] if sql == "SELECT url, title FROM files" else pg_query(sql))
            types = pg_query("SELECT data_type FROM information_schema.columns WHERE "
                             "table_name = 'files' AND column_name IN ('title', 'size') "
                             "ORDER BY column_name")
            check(types == [["bigint"], ["text"]], "PostgreSQL types its columns: %s" % types)
            again = run("export", project, "database", "--connect", pg.connection, **secret)
            check(again.returncode == 0 and pg_query("SELECT COUNT(*) FROM crawls") == [["1"]],
                  "PostgreSQL: exporting again replaces: " + again.stderr)
            kept = run("export", project, "database", "--connect", pg.connection,
                       "--keep-history", **secret)
            check(kept.returncode == 0 and pg_query("SELECT COUNT(*) FROM crawls") == [["2"]] and
                  pg_query("SELECT COUNT(*) FROM files") == [[str(2 * len(pages_listed))]],
                  "PostgreSQL: --keep-history keeps both: " + kept.stderr)
            wrong = run("export", project, "database", "--connect", pg.connection,
                        LINKMOOR_DATABASE_PASSWORD="wrong-" + pg.password)
            check(wrong.returncode == 1 and "password authentication failed" in wrong.stderr and
                  pg.password not in wrong.stdout + wrong.stderr,
                  "a wrong password is refused unseen: " + wrong.stderr)

finish()
