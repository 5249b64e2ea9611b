#!/usr/bin/env bash
# Builds Tavrik's Debian package from this tree with dpkg-buildpackage, in a copy of the tree
# under build-package/, and leaves there tavrik_<version>_amd64.deb (with the source package,
# the debug symbols and the .changes).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
install_missing $TAVRIK_BUILD_PACKAGES $TAVRIK_PACKAGE_PACKAGES

out="$top/build-package"
src="$out/tavrik"
rm -rf "$out"
mkdir -p "$src"
# The tree without its build folders: what git tracks or would add, or everything but build*/.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$src"
else
  tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$src"
fi

# dpkg-buildpackage writes the package beside the source folder, into build-package/.
case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" ;;
esac
(cd "$src" && dpkg-buildpackage -us -uc)
ls "$out"/tavrik_*_amd64.deb
