#!/usr/bin/env bash
# Sets up the machine, builds Tamsel and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/setup-cups.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# The tests run with an empty home of their own, and no XDG folder elsewhere to write to:
# whatever they leave there was written into what would be the user's configuration.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" \
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --timeout 600 || status=$?
if [[ -n $(find "$home" -mindepth 1 -print -quit) ]]; then
    echo "test.sh: the tests wrote into their home folder:" >&2
    find "$home" -mindepth 1 | sed "s|^$home|  ~|" >&2
    status=1
fi
exit "$status"
