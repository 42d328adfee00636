#!/usr/bin/env bash
# The Services contract catches faults of the pauses' timeline: kudlen-contract-headless is
# relinked with one fault at a time put into the timeline (src/platform/pause_timeline.cpp) or the
# headless backend, and the promise that holds against it must break, on a host that wakes late as
# a busy machine does. As the layering check is tested on bad changes, so is the contract.
#
# usage: bash tests/contract_mutants_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "${1:?usage: contract_mutants_test.sh BUILD_DIR SOURCE_DIR}" && pwd)
source_dir=$(cd "${2:?usage: contract_mutants_test.sh BUILD_DIR SOURCE_DIR}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "contract mutants test FAILED: $*"
  exit 1
}
link=$build/tests/CMakeFiles/kudlen-contract-headless.dir/link.txt
[ -f "$link" ] && [ -x "$build/kudlen-contract-headless" ] || fail "no kudlen-contract-headless in $build"
cxx=$(awk '{print $1; exit}' "$link")

# Builds the contract program with FILE changed by the perl expression CHANGE (none: as it is),
# into $scratch/mutant.
relink() {
  local file=$1 change=$2
  mkdir -p "$scratch/src/$(dirname "$file")"
  cp "$source_dir/src/$file" "$scratch/src/$file"
  if [ -n "$change" ]; then
    perl -0pi -e "$change" "$scratch/src/$file"
    ! cmp -s "$source_dir/src/$file" "$scratch/src/$file" || fail "the change did not apply: $change"
  fi
  "$cxx" -std=c++20 -O1 -I"$source_dir/src" -c "$scratch/src/$file" -o "$scratch/mutant.o"
  (cd "$build/tests" && eval "$(sed "s#-o ../kudlen-contract-headless#-o $scratch/mutant $scratch/mutant.o#" "$link")")
}

# As it is, relinked the same way, every promise is kept.
relink platform/pause_timeline.cpp ""
"$scratch/mutant" > "$scratch/report" || fail "the contract broke without a fault: $(grep -v '^kept' "$scratch/report")"

# Each fault: the file, the change, the promise that must break.
mutants=(
  "a deadline taken from now|platform/pause_timeline.cpp|s/mark_ = Point\(now, earliest\) \+/mark_ = now +/|no drift over many pauses"
  "the mark set at wake-up|platform/headless/headless_services.cpp|s/(AdvanceTo\(std::max\(now_ms_, deadline[^;]*;)/\$1 timeline_.StartAt(Moment(now_ms_));/|no drift over many pauses"
  "a switch stamped at now|platform/pause_timeline.cpp|s/(Switch\(Moment now[^{]*\{\s*mark_ = )Point\(now, earliest\)/\$1now/|a switch's stamp lies on the pause timeline"
  "a waiting key restarts the timeline|platform/pause_timeline.cpp|s/was_waiting \? Point\(now, earliest\) : now/now/|a key during a pause keeps the timeline"
  "a close during a pause unheeded|platform/headless/headless_services.cpp|s/(wake_late_ms_ : 0\)\)\);)\s*if \(keys_.close_requested\(\)\) throw CloseRequested\{\};/\$1/|a close ends every wait with CloseRequested"
)
for m in "${mutants[@]}"; do
  IFS='|' read -r what file change promise <<< "$m"
  relink "$file" "$change"
  if "$scratch/mutant" > "$scratch/report"; then
    fail "$what: every promise was kept"
  fi
  grep -qF "BROKEN $promise:" "$scratch/report" ||
    fail "$what: \"$promise\" was kept: $(grep -v '^kept' "$scratch/report")"
  echo "$what: $(grep -F "BROKEN $promise:" "$scratch/report" | head -1)"
done
echo "contract mutants test: each of ${#mutants[@]} faults of the timeline breaks its promise"
