#!/usr/bin/env bash
# Installs a built tree into a scratch prefix, moves the prefix elsewhere, and proves the installed
# linkmoor-cli still runs from there: every library of the project resolved inside the moved
# prefix, the sample site mapped with the data of that prefix, and the source tree never opened.
# With --deb it also packages the tree, holds the package to Debian's rules with lintian (any
# error fails), and runs linkmoor-cli from the unpacked .deb.
# Usage: scripts/check-install.sh [--deb] [BUILD-DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deb=0
if [ "${1:-}" = "--deb" ]; then deb=1; shift; fi
build="$(cd "${1:-$root/build}" && pwd)"

fail() { echo "check-install: $*" >&2; exit 1; }

extra=(strace)
[ "$deb" = 1 ] && extra+=(dpkg-dev lintian)
bash "$root/scripts/install-deps.sh" "${extra[@]}"

work="$(mktemp -d /tmp/install-check.XXXXXX)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

echo "== install into a scratch prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Only the copy is left, so nothing can be read from where the tree was installed either.
mv "$work/prefix" "$work/moved"
prefix="$work/moved"
cli="$prefix/bin/linkmoor-cli"
[ -x "$cli" ] || fail "no bin/linkmoor-cli in the prefix"
[ -f "$prefix/share/linkmoor/Linkmoor.ext" ] || fail "no share/linkmoor/Linkmoor.ext in the prefix"
# The server answers /linkmoordefault/X from share/linkmoor/doc/X; the program asks for these.
for page in doc/LinkmoorSpiderHome.htm doc/Contents.htm doc/images/shared/tree/folder.jpg \
    doc/images/shared/tree/file.jpg doc/images/shared/tree/up1.jpg; do
    [ -f "$prefix/share/linkmoor/doc/$page" ] || fail "no share/linkmoor/doc/$page in the prefix"
done
# The private libraries have a folder of their own: lib/linkmoor, or lib/<multiarch>/linkmoor.
libdir="$(dirname "$(find "$prefix/lib" -name 'libORVCore.so*' -print -quit)")"
case "$libdir" in
"$prefix/lib/linkmoor" | "$prefix"/lib/*/linkmoor) ;;
*) fail "the project's libraries are in $libdir, not in a linkmoor folder of lib/" ;;
esac
strays="$(find "$prefix/lib" -name '*.so*' -not -path "$libdir/*")"
[ -z "$strays" ] || fail "libraries outside $libdir: $strays"

echo "== every project library resolves inside the moved prefix"
for program in "$prefix"/bin/*; do
    listing="$(ldd "$program")"
    if grep -q "not found" <<<"$listing"; then fail "$program: $(grep "not found" <<<"$listing")"; fi
    ours="$(grep -E 'lib(ORV|Linkmoor)' <<<"$listing" || true)"
    [ -n "$ours" ] || fail "$program links no library of the project"
    while read -r name _ path _; do
        case "$(realpath -s -m "$path")" in
        "$libdir/$name") ;;
        *) fail "$program: $name resolves to $path, outside $libdir" ;;
        esac
    done <<<"$ours"
done

echo "== map the sample site with the installed linkmoor-cli"
python3 "$root/tests/server/testserver.py" --root "$prefix/share/linkmoor/sample" \
    >"$work/server.out" 2>"$work/server.err" &
server=$!
port=""
for _ in $(seq 100); do
    port="$(awk '/^PORT /{print $2; exit}' "$work/server.out")"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the sample site server did not start"

# A home of its own, so the user's copy of the file types cannot stand in for the installed one.
mkdir -p "$work/home"
run() {
    (cd "$work" && env -u LINKMOOR_DATA_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
        HOME="$work/home" strace -f -qq -e trace=%file -o "$work/trace" "$cli" "$@")
}
run quick Sample "http://127.0.0.1:$port/index.html" --project-dir "$work/projects" \
    --mode localize --run 2>"$work/cli.err" || fail "the map failed: $(cat "$work/cli.err")"
if grep -q "WARNING" "$work/cli.err"; then fail "$(cat "$work/cli.err")"; fi
[ -f "$work/projects/Sample/Sample.lmp" ] || fail "no project was saved"
grep -q "\"$prefix/share/linkmoor/Linkmoor.ext\", O_RDONLY" "$work/trace" \
    || fail "the installed file types were not read"
# Not even a look: a file name in the source tree, found or not, fails the check.
if grep -qF "\"$root/" "$work/trace"; then
    fail "the installed program looked into the source tree: $(grep -F "\"$root/" "$work/trace" | head -3)"
fi
localized="$(find "$work/projects/Sample" -name '*.html' | wc -l)"
[ "$localized" -ge 3 ] || fail "only $localized pages were saved"
echo "mapped $localized pages from $prefix"

if [ "$deb" = 1 ]; then
    echo "== package and run from the unpacked .deb"
    cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
    package="$(ls "$work"/deb/*.deb)"
    dpkg-deb -f "$package" Depends | grep -q "libcurl" || fail "the .deb declares no dependencies"
    if dpkg-deb -c "$package" | grep -qE ' \./usr/lib/[^/]+\.so'; then fail "libraries straight in /usr/lib"; fi
    echo "== lintian"
    lintian --fail-on error "$package" || fail "lintian finds errors in $(basename "$package")"
    contents="$(dpkg-deb -c "$package")"
    for file in usr/share/man/man1/linkmoor-cli.1.gz usr/share/doc/linkmoor/copyright \
        usr/share/doc/linkmoor/changelog.gz usr/share/bash-completion/completions/linkmoor-cli \
        usr/share/zsh/vendor-completions/_linkmoor-cli; do
        grep -q " \./$file\$" <<<"$contents" || fail "the .deb has no /$file"
    done
    dpkg-deb -x "$package" "$work/unpacked"
    "$work/unpacked/usr/bin/linkmoor-cli" --help >/dev/null || fail "the unpacked linkmoor-cli fails"
    # One version everywhere: the package's is the program's.
    version="$("$work/unpacked/usr/bin/linkmoor-cli" --version | awk '{print $NF}')"
    [ "$(dpkg-deb -f "$package" Version)" = "$version" ] \
        || fail "the package is version $(dpkg-deb -f "$package" Version), the program $version"
    echo "$(basename "$package") installs and runs"
fi
echo "install check passed"
