#!/bin/bash
# The C++ files are formatted as .clang-format says: clang-format --dry-run --Werror on every
# .cpp and .h file of the tree, tracked or not yet (git's files less those it ignores; outside a
# git checkout, those under src, tests, bench, tools and fuzz). A failure names the files;
# clang-format -i on them mends it.
# Usage: format_test.sh BUILD_DIR SOURCE_DIR
set -u
source_dir=${2:?usage: format_test.sh BUILD_DIR SOURCE_DIR}
command -v clang-format > /dev/null ||
  { echo "format test skipped: no clang-format (make deps installs it)"; exit 77; }
cd "$source_dir" || exit 1
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' 2> /dev/null)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files found"; exit 1; }
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "$out" | head -40
  echo "FAIL: not formatted as .clang-format says: $(grep -o '^[^:]*\.\(cpp\|h\):' <<< "$out" |
    sort -u | tr -d ':' | tr '\n' ' ')"
  echo "(clang-format -i on them mends it)"
  exit 1
fi
echo "format: ${#files[@]} C++ files as .clang-format says"
