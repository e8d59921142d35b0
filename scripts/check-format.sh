#!/usr/bin/env bash
# Checks that every tracked C++ file of src/, tests/ and bench/ is as the repository's
# .clang-format leaves it, and names the files that are not (fix with clang-format -i).
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
# Outside a git checkout (a source tarball) the files on disk are the tracked ones.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
        'bench/*.cpp' 'bench/*.h')
else
    mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
bad=()
for f in "${files[@]}"; do
    # A file deleted in the working tree but still tracked has nothing to check.
    [[ -f $f ]] || continue
    "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
    echo "Not formatted by $("$format" --version | head -n 1) (run clang-format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
