#!/usr/bin/env bash
# Builds Tamsel's Debian packages with Debian's own tools: sets up the machine (as root), copies
# the tree's files (not .git, the build folders or a conf.ini) to build/tamsel-<version>/ and
# runs dpkg-buildpackage there (debian/rules: debhelper's CMake build under dpkg-buildflags).
# That leaves in build/ the source package tamsel_<version>.dsc with its tamsel_<version>.tar.xz,
# the binary packages tamsel_<version>_<arch>.deb and tamsel-dbgsym_<version>_<arch>.deb (the
# program's debugging symbols), and the .buildinfo and .changes of the build. The copy is
# removed afterwards; scripts/check-package.sh checks what was built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
version=$(dpkg-parsechangelog -S Version)
source=build/tamsel-$version
rm -rf "$source"
rm -f build/tamsel_"$version"[._]* build/tamsel-dbgsym_"$version"_*
mkdir -p "$source"
# The files of the tree as a checkout holds them.
find . -mindepth 1 -maxdepth 1 ! -name .git ! -name 'build*' ! -name 'obj-*' ! -name conf.ini \
    -print0 | tar --null --exclude='*.user' --files-from=- -cf - | tar -C "$source" -xf -
if [[ " ${DEB_BUILD_OPTIONS:-} " != *" parallel="* ]]; then
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
fi
# Unsigned: the packages are built to be checked and installed here, not uploaded.
(cd "$source" && dpkg-buildpackage -us -uc)
rm -rf "$source"
ls -l build/tamsel_"$version"[._]* build/tamsel-dbgsym_"$version"_*
