#!/usr/bin/env bash
# Checks that every C and C++ source that git tracks is laid out as the root .clang-format says: names the
# files that differ and exits 1 when there is one. `--fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.c' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "check_format.sh: no sources found (not a git checkout?)" >&2; exit 1; }
if [ "${1:-}" = "--fix" ]; then
  "$CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
if ! report=$("$CLANG_FORMAT" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "Not laid out as .clang-format says ($("$CLANG_FORMAT" --version)); ./scripts/check_format.sh --fix mends them:" >&2
  printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/  \1/p' | sort -u >&2
  exit 1
fi
echo "Formatting: all ${#files[@]} C and C++ sources as .clang-format says"
