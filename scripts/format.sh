#!/usr/bin/env bash
# Formats every C++ file of the repository with .clang-format (clang-format 14).
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files that differ, fails if any
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || formatter=clang-format

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  differ=0
  for file in "${files[@]}"; do
    if ! "$formatter" --style=file "$file" | cmp -s "$file" -; then
      echo "$file"
      differ=1
    fi
  done
  exit "$differ"
fi
"$formatter" --style=file -i "${files[@]}"
