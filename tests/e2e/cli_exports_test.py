#!/usr/bin/env python3
"""linkmoor-cli's exports for other tools and its diff: JSON Lines parsed back field by field
against the delimited export; sitemaps of a crawl, and of a generated project of more than 50,000
pages, validated with xmllint against the sitemaps.org schemas; and the changes between two
crawls of a fixture site that changes between them, with diff's exit status.

Usage: cli_exports_test.py LINKMOOR_CLI TESTSERVER SCHEMA_FOLDER"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

from clitest import check, environment, finish, start_server, write

cli, testserver, schemas = sys.argv[1:4]

PAGE = "<html><head><title>%s</title>%s</head><body>%s</body></html>"


def xmllint(path, schema):
    done = subprocess.run(["xmllint", "--noout", "--schema", os.path.join(schemas, schema), path],
                          capture_output=True, text=True, timeout=120)
    return done.returncode == 0, done.stderr[-400:]


def locs(path):
    return re.findall(r"<loc>([^<]*)</loc>", open(path, encoding="utf-8").read())


with tempfile.TemporaryDirectory() as home:
    env = environment(home)

    def run(*args):
        return subprocess.run([cli, *args], env=env, capture_output=True, timeout=300,
                              stdin=subprocess.DEVNULL)

    served = os.path.join(home, "served")
    routes = os.path.join(home, "routes.json")
    write(os.path.join(served, "index.htm"), PAGE % (
        "Home", "", "<a href='a.htm'>a</a> <a href='b.htm'>b</a> <a href='c.htm'>c</a> "
                    "<a href='hidden.htm'>hidden</a> <a href='tagged'>tagged</a> "
                    "<a href='list.php?x=1&amp;y=2'>list</a> <a href='pic.gif'>pic</a> "
                    "<a href='private/p.htm'>private</a> <a href='mailto:me@example.com'>me</a>"))
    write(os.path.join(served, "a.htm"), PAGE % ("Page A", "", "<a href='index.htm'>home</a>"))
    write(os.path.join(served, "b.htm"), PAGE % ("Page B", "", ""))
    write(os.path.join(served, "hidden.htm"),
          PAGE % ("Hidden", "<meta name='robots' content='noindex, follow'>", ""))
    write(os.path.join(served, "private", "p.htm"), PAGE % ("Private", "", ""))
    with open(os.path.join(served, "pic.gif"), "wb") as handle:
        handle.write(b"GIF89a\x01\x00\x01\x00")
    # Latin-1 without a character set: bytes that are no UTF-8.
    with open(os.path.join(served, "latin.htm"), "wb") as handle:
        handle.write(b"<html><head><title>caf\xe9</title></head><body></body></html>")
    with open(routes, "w") as handle:
        json.dump({"routes": [
            {"path": "/tagged", "headers": {"Content-Type": "text/html",
                                            "X-Robots-Tag": "noindex"},
             "body": PAGE % ("Tagged", "", "")},
            {"path": "/list.php", "headers": {"Content-Type": "text/html; charset=utf-8"},
             "body": PAGE % ("List {{query}}", "", "<a href='latin.htm'>latin</a>")}]}, handle)
    server, base = start_server(testserver, served, routes)
    try:
        def crawl(name):
            made = run("quick", name, base + "/index.htm", "--project-dir", home, "--mode", "map",
                       "--exclude", "private", "--run")
            check(made.returncode == 0, "%s is mapped: %s" % (name, made.stderr))
            return os.path.join(home, name, name + ".lmp")

        old = crawl("Old")

        # ---- JSON Lines: the delimited export's fields, one object a line ----
        for kind in ("pages", "links"):
            jsonl = run("export", old, kind, "--format", "jsonl")
            text = jsonl.stdout.decode("utf-8")  # strict: every byte is UTF-8
            rows = [json.loads(line) for line in text.splitlines()]
            delimited = run("export", old, kind, "--delimiter", "comma").stdout.decode(
                "utf-8", "replace")
            table = list(csv.reader(io.StringIO(delimited, newline="")))
            header = [name.lower() for name in table[0]]
            check(jsonl.returncode == 0 and len(rows) == len(table) - 1 and len(rows) >= 8,
                  "%s as JSON Lines: %d rows for %d" % (kind, len(rows), len(table) - 1))
            for row, fields in zip(rows, table[1:]):
                check(list(row) == header, "%s: the keys are the header's: %s" % (kind, list(row)))
                check([str(v) for v in row.values()] == fields,
                      "%s: the values are the delimited ones: %s / %s" % (kind, row, fields))
                numbers = ("http_status", "file_size", "download_time", "count")
                check(all(isinstance(row[k], int) for k in numbers if k in row),
                      "%s: numbers are numbers: %s" % (kind, row))
        titles = {r["url"]: r["title"] for r in
                  (json.loads(line) for line in run("export", old, "pages", "--format", "jsonl",
                                                    "--fields", "URL,TITLE").stdout.splitlines())}
        check(titles.get(base + "/latin.htm") == "caf\ufffd",
              "a byte that is no UTF-8 shows as U+FFFD: %r" % titles.get(base + "/latin.htm"))
        listed = run("export", old, "broken-links", "--format", "jsonl").stdout.splitlines()
        check([json.loads(line) for line in listed] == [{"url": base + "/c.htm"}],
              "a list as JSON Lines: %s" % listed)
        for args in (["--format", "xml"], ["--format", "jsonl", "--delimiter", "comma"]):
            refused = run("export", old, "pages", *args)
            check(refused.returncode == 1 and refused.stderr,
                  "export pages %s is refused: %s" % (args, refused.stderr))

        # ---- A sitemap of the crawl, valid against the sitemaps.org schema ----
        sitemap = os.path.join(home, "maps", "sitemap.xml")
        os.makedirs(os.path.dirname(sitemap))
        made = run("export", old, "sitemap", "--out", sitemap)
        check(made.returncode == 0 and made.stdout.decode().split() == [sitemap],
              "the sitemap is written: %s %s" % (made.stdout, made.stderr))
        valid, problems = xmllint(sitemap, "sitemap.xsd")
        check(valid, "the sitemap is valid: " + problems)
        check(sorted(locs(sitemap)) == sorted([
            base + "/index.htm", base + "/a.htm", base + "/b.htm", base + "/latin.htm",
            base + "/list.php", base + "/list.php?x=1&amp;y=2"]),
            "only indexable pages, escaped: %s" % locs(sitemap))
        lastmods = re.findall(r"<loc>[^<]*a\.htm</loc><lastmod>(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"
                              "</lastmod>", open(sitemap).read())
        check(len(lastmods) == 1, "a page's Last-Modified is its lastmod")
        check(run("export", old, "sitemap").returncode == 1, "sitemap needs --out")

        # ---- What changed since the last crawl ----
        os.remove(os.path.join(served, "b.htm"))                        # broken, and its page
        write(os.path.join(served, "c.htm"), PAGE % ("Page C", "", ""))  # mended, and added
        write(os.path.join(served, "a.htm"), PAGE % ("Page A, again", "", "<p>longer</p>"))
        new = crawl("New")
        diff = run("diff", old, new)
        out = diff.stdout.decode()
        check(diff.returncode == 1, "diff exits 1 when something newly broke: %d %s"
              % (diff.returncode, diff.stderr))
        for line in ("title-changed  %s/a.htm  \"Page A\" -> \"Page A, again\"" % base,
                     "status-changed  %s/b.htm  200 Ok -> 404 Not Found" % base,
                     "status-changed  %s/c.htm  404 Not Found -> 200 Ok" % base,
                     "link-broken  %s/b.htm  404 Not Found (was 200 Ok)" % base,
                     "link-mended  %s/c.htm  200 Ok (was 404 Not Found)" % base):
            check(line in out, "diff says %r:\n%s" % (line, out))
        check(re.search(r"^size-changed  %s/a\.htm  \d+ -> \d+ bytes$" % re.escape(base), out,
                        re.M), "diff gives the new size")
        changes = [json.loads(line) for line in
                   run("diff", old, new, "--format", "jsonl").stdout.splitlines()]
        check({"change": "link-broken", "site": base, "url": base + "/b.htm", "old_status": 200,
               "new_status": 404} in changes, "diff as JSON Lines: %s" % changes)
        markdown = run("diff", old, new, "--format", "markdown").stdout.decode()
        check(markdown.startswith("# Changes since the last crawl") and
              "## Newly broken links" in markdown and "## Mended links" in markdown,
              "diff as Markdown:\n" + markdown)
        same = run("diff", new, new)
        check(same.returncode == 0 and same.stdout == b"No changes.\n",
              "no changes: exit 0: %d %s" % (same.returncode, same.stdout))
        mended = run("diff", new, old)
        check(mended.returncode == 1, "the other way c.htm broke: %d" % mended.returncode)
        for args in ([old], [old, os.path.join(home, "none.lmp")], [old, new, "--format", "html"],
                     [old, new, "--nothing"]):
            wrong = run("diff", *args)
            check(wrong.returncode == 2 and wrong.stderr, "diff %s: exit 2: %d %s"
                  % (args[1:], wrong.returncode, wrong.stderr))
    finally:
        server.kill()
        server.wait()

    # ---- More than 50,000 pages: an index and its parts, each valid ----
    count = 50003
    project = os.path.join(home, "Big", "Big.lmp")
    os.makedirs(os.path.dirname(project))
    with open(project, "w", encoding="utf-8", newline="") as out:
        out.write("<?xml version='1.0'?>\r\n<Linkmoor program='Spider' version='2.0' "
                  "template='0' >\r\n<LinkmoorProject projectdir='' projectname='Big' >\r\n"
                  "<BookmarkList>\r\n</BookmarkList>\r\n<WebSiteList>\r\n"
                  "<WebSite rooturl='http:&#47;&#47;big.example.com' url='http:&#47;&#47;big."
                  "example.com&#47;' serverasroot='1' state='16' >\r\n<WebSiteSettings >\r\n"
                  "</WebSiteSettings>\r\n<FileList>\r\n")
        for n in range(count):
            out.write("<File url='p&#47;%d.htm?a=1&amp;b=2' servicetype='3' contenttype='text&#47;"
                      "html' size='10' httpstatus='200' type='1' parsable='1' excluded='0' "
                      "processed='1' linklevel='1' title='P' >\r\n<ResponseList>\r\n<MetaInfo "
                      "name='Last-Modified' value='Tue,&#32;02&#32;Jan&#32;2024&#32;10:31:00&#32;"
                      "GMT' />\r\n</ResponseList>\r\n</File>\r\n" % n)
        out.write("</FileList>\r\n</WebSite>\r\n</WebSiteList>\r\n</LinkmoorProject>\r\n"
                  "</Linkmoor>\r\n")
    out_dir = os.path.join(home, "bigmaps")
    os.makedirs(out_dir)
    index = os.path.join(out_dir, "sitemap.xml")
    made = run("export", project, "sitemap", "--out", index, "--base", "https://cdn.example.com/m")
    written = made.stdout.decode().split()
    parts = [os.path.join(out_dir, "sitemap-1.xml"), os.path.join(out_dir, "sitemap-2.xml")]
    check(made.returncode == 0 and written == [index] + parts,
          "past 50,000 URLs an index and two parts: %s %s" % (written, made.stderr[-300:]))
    if os.path.exists(index):
        valid, problems = xmllint(index, "siteindex.xsd")
        check(valid, "the index is valid: " + problems)
        check(locs(index) == ["https://cdn.example.com/m/sitemap-1.xml",
                              "https://cdn.example.com/m/sitemap-2.xml"],
              "the index names its parts below --base: %s" % locs(index))
        sizes = []
        for part in parts:
            valid, problems = xmllint(part, "sitemap.xsd")
            check(valid, "%s is valid: %s" % (part, problems))
            sizes.append(len(locs(part)))
            check(os.path.getsize(part) <= 52428800, "a part stays within 50 MB")
        check(sizes == [50000, count - 50000], "50,000 URLs in the first part: %s" % sizes)

finish()
