#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built, without installing it: lintian
# clean over the source and the binaries, the desktop entry and the AppStream metadata valid,
# exactly the files it must hold, icons of the size their folders name, one version
# everywhere (the program's version record, the package, the metadata's newest release, the
# manual page, the build, and the packaged program's --version, run without a display),
# dependencies computed from the program, the desktop menu listing the entry, and the committed
# icons what res/make_icon.py draws.
#   check_package.sh [PACKAGE_DIR]    (default: build-package/ of this tree)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/build-package}
failures=0
fail() { echo "check_package: FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "check_package: ok: $*"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One version: FILEVERSION-style "3, 3, 0, 0" gives 3.3.0 (a fourth part only when it is not 0).
rc_version=$(sed -n 's/^ *PRODUCTVERSION *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1.\2.\3.\4/p' "$top/res/tavrik.rc")
rc_version=${rc_version%.0}
[ -n "$rc_version" ] || fail "no PRODUCTVERSION in res/tavrik.rc"

deb="$dir/tavrik_${rc_version}_amd64.deb"
changes=$(ls "$dir"/tavrik_"${rc_version}"_*.changes 2>/dev/null | head -n1)
if [ ! -f "$deb" ] || [ -z "$changes" ]; then
  fail "no $(basename "$deb") with its .changes in $dir (the version record says $rc_version)"
  exit 1
fi

versions=$(
  echo "package $(dpkg-deb -f "$deb" Version)"
  echo "changelog $(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)"
  echo "metainfo $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$top"/res/*.metainfo.xml | head -n1)"
  echo "manual $(sed -n 's/^\.TH [^"]*"Tavrik \([^"]*\)".*/\1/p' "$top/res/tavrik.1")"
  echo "cmake $(sed -n 's/^project(Tavrik VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
)
if [ "$(printf '%s\n' "$versions" | awk '{print $2}' | sort -u)" = "$rc_version" ]; then
  pass "one version, $rc_version"
else
  fail "versions differ from the version record's $rc_version:"$'\n'"$versions"
fi

# lintian over everything built: no error, no warning (an override only with its reason).
lintian --allow-root --fail-on error,warning "$changes" >"$tmp/lintian" 2>&1
lint_status=$?
lint=$(grep -v '^running with root privileges' "$tmp/lintian")
if [ "$lint_status" -eq 0 ] && ! printf '%s\n' "$lint" | grep -qE '^(E|W):'; then
  pass "lintian: no error, no warning"
else
  fail "lintian:"$'\n'"$lint"
fi

# The files, exactly.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$tmp/files"
{
  echo /usr/bin/tavrik
  echo /usr/share/applications/io.github.tavrik.Tavrik.desktop
  for n in 16 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${n}x${n}/apps/tavrik.png"; done
  echo /usr/share/man/man1/tavrik.1.gz
  echo /usr/share/metainfo/io.github.tavrik.Tavrik.metainfo.xml
  echo /usr/share/doc/tavrik/copyright
  echo /usr/share/doc/tavrik/changelog.gz
} | sort >"$tmp/expected"
if diff -u "$tmp/expected" "$tmp/files" >"$tmp/files.diff"; then
  pass "the package holds the program, its entry, six icons, the manual, the metadata, the copyright"
else
  fail "the package's files differ from the expected ones:"$'\n'"$(cat "$tmp/files.diff")"
fi

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
[ -x "$root/usr/bin/tavrik" ] || fail "/usr/bin/tavrik is not an executable"

# The packaged program runs without a display and says the package's version.
program_version=$(env -u DISPLAY -u WINLAYER_DISPLAY "$root/usr/bin/tavrik" --version 2>"$tmp/version.err" | head -n1)
if [ "$program_version" = "tavrik $rc_version" ] && [ ! -s "$tmp/version.err" ]; then
  pass "tavrik --version, without a display: $program_version"
else
  fail "tavrik --version said '$program_version' ($(cat "$tmp/version.err")), not 'tavrik $rc_version'"
fi

if out=$(desktop-file-validate "$share/applications/io.github.tavrik.Tavrik.desktop" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate: $out"
fi
if out=$(appstreamcli validate --no-net --explain "$share/metainfo/io.github.tavrik.Tavrik.metainfo.xml" 2>&1) &&
  ! printf '%s\n' "$out" | grep -qE '^ *[EW]:'; then
  pass "appstreamcli validate"
else
  fail "appstreamcli validate: $out"
fi
if out=$(appstreamcli validate-tree --no-net "$root" 2>&1) && ! printf '%s\n' "$out" | grep -qE '^ *[EW]:'; then
  pass "appstreamcli validate-tree: the metadata's launchable is the installed entry"
else
  fail "appstreamcli validate-tree: $out"
fi

# Each icon is a PNG of the size its folder names.
python3 - "$share/icons/hicolor" <<'PY' || fail "icon sizes"
import struct, sys, pathlib
bad = 0
for png in sorted(pathlib.Path(sys.argv[1]).glob("*/apps/tavrik.png")):
    head = png.read_bytes()[:24]
    width, height = struct.unpack(">II", head[16:24])
    want = png.parent.parent.name
    if head[:8] != b"\x89PNG\r\n\x1a\n" or "%dx%d" % (width, height) != want:
        print("check_package: %s is %dx%d" % (png, width, height), file=sys.stderr)
        bad = 1
sys.exit(bad)
PY

# Dependencies come from the program's libraries; the fonts are a data dependency.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libx11-6 libfreetype6 libfontconfig1 libharfbuzz0b libfribidi0 libpng16-16 libatk1.0-0 \
  libatk-bridge2.0-0 libglib2.0-0 libdbus-1-3 fonts-liberation2; do
  printf '%s\n' "$depends" | grep -qE "(^|, )$lib( |,|$)" || fail "Depends lacks $lib: $depends"
done

# The manual page.
if out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/tavrik.1.gz" 2>&1 >"$tmp/man.txt") &&
  [ -z "$out" ] && grep -q 'tavrik - find programs' "$tmp/man.txt"; then
  pass "man tavrik renders without warnings"
else
  fail "the manual page: $out"
fi

# The desktop menu as python3-xdg reads it from the package's files: Tavrik under a submenu
# that takes the Utility category, as desktops file their accessories.
mkdir -p "$tmp/config/menus"
cat >"$tmp/config/menus/applications.menu" <<'MENU'
<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>
  <Menu><Name>Accessories</Name><Include><Category>Utility</Category></Include></Menu>
</Menu>
MENU
menu=$(XDG_DATA_DIRS="$share" XDG_CONFIG_DIRS="$tmp/config" XDG_DATA_HOME="$tmp/none" XDG_CONFIG_HOME="$tmp/none" \
  /usr/bin/python3 - "$tmp/config/menus/applications.menu" <<'PY'
import sys, xdg.Menu
for sub in xdg.Menu.parse(sys.argv[1]).getEntries():
    if isinstance(sub, xdg.Menu.Menu):
        for e in sub.getEntries():
            if isinstance(e, xdg.Menu.MenuEntry):
                print(sub.getName(), e.DesktopFileID, e.DesktopEntry.getName(), e.DesktopEntry.getExec(), sep="|")
PY
)
if [ "$menu" = "Accessories|io.github.tavrik.Tavrik.desktop|Tavrik|tavrik" ]; then
  pass "the desktop menu lists Tavrik"
else
  fail "the desktop menu: '$menu'"
fi

# The committed icons are what the drawing script makes: the same .ico bytes, the same PNG
# header and pixels (compressed data may differ between zlib versions).
python3 "$top/res/make_icon.py" "$tmp/icons"
python3 - "$tmp/icons" "$top/res" <<'PY' || fail "the committed icons are not what res/make_icon.py draws"
import pathlib, struct, sys, zlib
made, committed = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
def image(path):
    data, pos, header, pixels = path.read_bytes(), 8, b"", b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        header, pixels = (body, pixels) if kind == b"IHDR" else (header, pixels + body if kind == b"IDAT" else pixels)
        pos += 12 + length
    return header, zlib.decompress(pixels)
bad = 0
for f in sorted(made.rglob("*.*")):
    name = f.relative_to(made)
    same = f.read_bytes() == (committed / name).read_bytes() if f.suffix == ".ico" else image(f) == image(committed / name)
    if not same:
        print("check_package: res/%s differs from what res/make_icon.py draws" % name, file=sys.stderr)
        bad = 1
sys.exit(bad)
PY

[ "$failures" -eq 0 ] || { echo "check_package: $failures failed" >&2; exit 1; }
echo "check_package: the package is sound"
