#!/usr/bin/env bash
# Checks that every C++ source of the program, its tools and its tests is laid out as the root
# .clang-format says. With --fix, formats them in place instead.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
formatter=$(command -v clang-format-14 || command -v clang-format) || {
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
}
mapfile -t files < <(find src tools tests -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$formatter" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf '%s\n' "${bad[@]}"
  echo "check-format: ${#bad[@]} file(s) differ from .clang-format; run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format says"
