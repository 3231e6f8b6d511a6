#!/usr/bin/env bash
# Checks that every C++ source in the repository is formatted as the root's
# .clang-format says; lists the files that are not and fails. Formatting
# them: clang-format -i <file>... (only the files you changed).
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else # an unpacked copy without its history
    mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "format-check: no sources found" >&2; exit 1; }
# One run over all of them: clang-format names each place that differs.
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t differ < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ "$status" -ne 0 ] && [ ${#differ[@]} -eq 0 ]; then
    echo "$report" >&2
    echo "format-check: clang-format failed" >&2
    exit 1
fi
if [ ${#differ[@]} -gt 0 ]; then
    printf '%s\n' "${differ[@]}" >&2
    echo "format-check: ${#differ[@]} of ${#files[@]} files differ from .clang-format" >&2
    exit 1
fi
echo "format-check: ${#files[@]} files formatted"
