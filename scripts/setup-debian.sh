#!/usr/bin/env bash
# Installs what building, running and testing Tamsel needs on Debian 12 (run as root).
set -euo pipefail
packages=(
    g++ cmake ninja-build pkg-config          # the toolchain
    qt6-base-dev qt6-base-dev-tools           # Qt 6 Core, Gui, Widgets, PrintSupport, Test
    qt6-svg-dev                               # Qt SVG: the frames exported as SVG, read back by the tests
    libgl-dev                                 # OpenGL headers that Qt's Gui headers include
    fonts-wqy-microhei                        # a CJK font: every text of the program is Chinese
    qt6-translations-l10n                     # Qt's own texts (standard dialogs, menus) in Chinese
    qt6-tools-dev                             # Qt6LinguistTools: the build compiles the translations
    qt6-l10n-tools                            # lupdate and lrelease of the translations
    libpng-dev                                # libpng: exported PNG pictures streamed row by row
    zlib1g-dev                                # zlib: the core deflates and inflates PNG chunks itself
    clang libclang-rt-14-dev                  # libFuzzer for the fuzz targets
    clang-format                              # the format check of CI (scripts/check-format.sh)
    libcups2-dev                              # submits print jobs, asks CUPS a queue's resolution and device
    cups printer-driver-cups-pdf poppler-utils  # printing tests: a PDF queue, the pages read back
    dpkg-dev file                             # dpkg-buildpackage; file: the package check's picture
    debhelper                                 # dh, which debian/rules builds the packages with
    devscripts                                # hardening-check for the package check
    lintian appstream desktop-file-utils      # checks of the package, its metadata and menu entry
    bash-completion                           # the completion's helpers, for its test
    man-db                                    # the manual page's test renders it as man does
    flam3-utils                               # flam3-render: the flame export's test renders with it
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
