#!/usr/bin/env bash
# Checks the packages that scripts/package.sh built in build/ (run as root): installs the
# program's package with apt-get as a user would, runs the installed program, sees its types of
# file registered, its manual pages and completion in place and its binary hardened, with no run
# path and no path of the folders it was built in; removes it again. Then lets lintian (pedantic,
# on the source package and the binary packages), appstreamcli and desktop-file-validate judge
# what was built, and builds the source package a second time, unpacked in another folder, to
# compare the binary packages byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
version=$(dpkg-parsechangelog -S Version)

# The one file of each kind that package.sh left.
only() {
    if (($# != 1)) || [[ ! -f $1 ]]; then
        echo "check-package: expected one file, found: $*" >&2
        exit 1
    fi
    echo "$1"
}
deb=$(only build/tamsel_"$version"_*.deb)
dbgsym=$(only build/tamsel-dbgsym_"$version"_*.deb)
dsc=$(only build/tamsel_"$version".dsc)
changes=$(only build/tamsel_"$version"_*.changes)
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)
trap 'rm -rf "$work"; dpkg-query -W tamsel >/dev/null 2>&1 && apt-get remove -y -qq tamsel >/dev/null' EXIT

apt-get install -y -qq -o Dpkg::Use-Pty=0 "./$deb"
# Neither --version, --list nor --render needs a display.
(
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    version=$(/usr/bin/tamsel --version)
    echo "installed: $version"
    [[ $version == "Tamsel $(dpkg-deb -f "$deb" Version)" ]]
    cd "$work"
    printf '0.5,0,0,0.5,0,0;\n0.5,0,0,0.5,0.5,0;\n0.5,0,0,0.5,0,0.5;\n' >sierpinski.txt
    /usr/bin/tamsel --render sierpinski.txt sierpinski.png --seed 1
    file sierpinski.png | grep -q 'PNG image data, 700 x 700'
    /usr/bin/tamsel --list /usr/share/tamsel/ifs/classic.ifs | grep -x Fern >/dev/null
)
# The triggers of shared-mime-info and desktop-file-utils have taken up the types of file: the
# documents and the IFS libraries are the program's own, PNG pictures it opens too.
grep -q '^[0-9]*:application/x-tamsel-ifst:\*\.ifst$' /usr/share/mime/globs2
grep -q '^[0-9]*:application/x-tamsel-ifs-library:\*\.ifs$' /usr/share/mime/globs2
for type in application/x-tamsel-ifst application/x-tamsel-ifs-library image/png; do
    grep -q "^$type=\(.*;\)\?tamsel\.desktop;" /usr/share/applications/mimeinfo.cache
done
# The manual page in English by default, in Chinese for a Chinese locale.
[[ $(man -w tamsel) == /usr/share/man/man1/tamsel.1.gz ]]
[[ $(man -L zh_CN -w tamsel) == /usr/share/man/zh_CN/man1/tamsel.1.gz ]]
bash -n /usr/share/bash-completion/completions/tamsel
# Built as Debian builds its programs: position-independent, with the stack protector,
# fortified functions and relocations made read-only at start-up. Control-flow protection
# (Intel CET) is left out of the check: Debian 12's C start files carry no CET mark, so no
# program linked on it gets one.
hardening-check --nocfprotection /usr/bin/tamsel
if readelf -d /usr/bin/tamsel | grep -E '\((RPATH|RUNPATH)\)'; then
    echo "check-package: the installed program has a run path" >&2
    exit 1
fi
# The debugging symbols are those of the installed program.
build_id=$(readelf -n /usr/bin/tamsel | sed -n 's/^ *Build ID: *//p')
dpkg-deb -c "$dbgsym" | grep "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" >/dev/null
apt-get remove -y -qq -o Dpkg::Use-Pty=0 tamsel
if [[ -e /usr/bin/tamsel ]] || grep -q 'application/x-tamsel-' /usr/share/mime/globs2; then
    echo "check-package: the removal left Tamsel behind" >&2
    exit 1
fi

# The package's own files, as installed.
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$dbgsym" "$work/root"
# The source package and both binary packages, every tag shown: not even a note is let pass.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
# The metadata together with the menu entry and icons it refers to.
appstreamcli validate-tree --no-net "$work/root"
desktop-file-validate "$work/root/usr/share/applications/tamsel.desktop"

# The same source built again, unpacked in a folder of another name and length, in another
# time zone and with another umask: the binary packages are the same, byte for byte.
rebuild=$work/rebuild/elsewhere
mkdir -p "$rebuild"
dpkg-source -x "$dsc" "$rebuild/tamsel-$version"
if [[ " ${DEB_BUILD_OPTIONS:-} " != *" parallel="* ]]; then
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
fi
(cd "$rebuild/tamsel-$version" && umask 077 && TZ=Asia/Shanghai dpkg-buildpackage -us -uc -b)
for package in "$deb" "$dbgsym"; do
    cmp "$package" "$rebuild/${package#build/}"
done
# Neither build's folder is named in the program, in its 8-bit or its UTF-16 strings (Qt's
# string literals), or in its debugging symbols (whose sections are compressed: readelf reads
# their strings decompressed). Both builds made the same files.
debug=("$work"/root/usr/lib/debug/.build-id/*/*.debug)
if {
    strings -a "$work/root/usr/bin/tamsel"
    strings -a -el "$work/root/usr/bin/tamsel"
    readelf -z -p .debug_str -p .debug_line_str "${debug[@]}" 2>/dev/null || true
} | grep -F -e "$top" -e "$rebuild"; then
    echo "check-package: the program names a folder it was built in" >&2
    exit 1
fi
echo "check-package: $deb installs, runs, removes, passes lintian, hardening-check, appstreamcli" \
    "and desktop-file-validate, and builds again to the same bytes"
