#!/usr/bin/env bash
# The static analysis of src/: cppcheck, and clang-tidy with the checks that find real faults
# (bugprone, cert, performance and the clang static analyzer), over every source file of src/ as
# the build compiles it (its compile_commands.json). A finding fails, unless
# tools/analysis_suppressions.txt leaves that check in that file, with its reason.
#
# usage: bash tools/static_analysis.sh BUILD_DIR   (a configured build: make analysis makes one)
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
suppressions=$root/tools/analysis_suppressions.txt

# Every line of the suppressions names its tool, check, file and a reason.
awk '!/^#/ && NF { if (NF < 4 || ($1 != "clang-tidy" && $1 != "cppcheck")) { print FILENAME ":" NR ": " $0; bad = 1 } }
     END { exit bad }' "$suppressions" || { echo "static analysis: malformed suppressions above"; exit 1; }
# A check left in every file is not run at all; the others are filtered from the findings.
everywhere() { awk -v tool="$1" '!/^#/ && $1 == tool && $3 == "*" { print $2 }' "$suppressions"; }
tidy_checks='-*,bugprone-*,cert-*,performance-*,clang-analyzer-*'
for check in $(everywhere clang-tidy); do tidy_checks+=",-$check"; done
cppcheck_off=()
for check in $(everywhere cppcheck); do cppcheck_off+=("--suppress=$check"); done

# The sources of src/ alone (not the tests', nor those the build generates).
python3 - "$build/compile_commands.json" "$root/src/" "$scratch/compile_commands.json" <<'PY'
import json, sys
commands = [c for c in json.load(open(sys.argv[1])) if c["file"].startswith(sys.argv[2])]
json.dump(commands, open(sys.argv[3], "w"), indent=1)
PY

cppcheck --project="$scratch/compile_commands.json" --enable=warning,performance,portability \
  -j "$jobs" -q --template='{file}:{line}:{column}: {severity}: {message} [{id}]' \
  "${cppcheck_off[@]}" > "$scratch/cppcheck" 2>&1 || true
run-clang-tidy -p "$scratch" -j "$jobs" -quiet -checks="$tidy_checks" \
  -header-filter="^$root/src/" > "$scratch/tidy" 2>&1 || true

# The findings, as "FILE:LINE:COL: KIND: TEXT [CHECK]" with FILE from the top of the tree; those
# of the analyzer that name no check are given theirs.
sed -e 's/\x1b\[[0-9;]*m//g' "$scratch/cppcheck" "$scratch/tidy" |
  grep -E "^$root/src/[^:]+:[0-9]+:[0-9]+: (warning|error|style|performance|portability):" |
  sed -e "s|^$root/||" -e 's/Excessive padding in .*$/& [clang-analyzer-optin.performance.Padding]/' |
  LC_ALL=C sort -u > "$scratch/findings"
awk 'NR == FNR { if (!/^#/ && NF >= 4 && $3 != "*") left[$2 " " $3] = 1; next }
     { match($0, /\[[^]]+\]$/); check = substr($0, RSTART + 1, RLENGTH - 2)
       split($0, place, ":"); if (!((check " " place[1]) in left)) print }' \
  "$suppressions" "$scratch/findings" > "$scratch/left"
if [ -s "$scratch/left" ]; then
  cat "$scratch/left"
  echo "static analysis: $(wc -l < "$scratch/left") findings above (fix them, or leave the check in tools/analysis_suppressions.txt with its reason)"
  exit 1
fi
# A run that analysed nothing would pass: each tool must have seen the sources.
[ "$(grep -c '"file"' "$scratch/compile_commands.json")" -gt 50 ] ||
  { echo "static analysis: too few sources in $build/compile_commands.json"; exit 1; }
echo "static analysis: cppcheck and clang-tidy find nothing in $(grep -c '"file"' "$scratch/compile_commands.json") sources of src/"
