#!/usr/bin/env bash
# The game as a player gets it, checked the same way for both ways of getting it:
#   install: `cmake --install` into a scratch DESTDIR with prefix /usr;
#   package: the Debian package that `make package` makes (tools/make_deb.sh, in the package
#            build's folder), checked by lintian and unpacked with dpkg-deb -x; its programs
#            checked by hardening-check.
# Then: the installed layout; the installed kudlen started with no display from a folder without
# the driver file (its player folder made and stocked, exit 1 and its line); the installed
# kudlen-replay playing a whole game in that folder; the validators of the desktop entry, the
# metainfo, the reminder's units and the manual pages.
#
# usage: bash tests/packaging/installed_test.sh install|package BUILD_DIR
# (exit code 77, skipped, when the package build has made no package: make package-build)
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "$mode test FAILED: $*"
  exit 1
}

case $mode in
  install)
    DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr > "$scratch/log" 2>&1 ||
      fail "cmake --install: $(cat "$scratch/log")"
    ;;
  package)
    for tool in dpkg-deb lintian hardening-check; do
      command -v "$tool" > /dev/null || fail "$tool is missing (make deps)"
    done
    deb=$(ls "$build"/kudlen_*.deb 2> /dev/null) || {
      echo "$mode test: no package in $build (make package-build), skipped"
      exit 77
    }
    for library in libsdl2 libsystemd0; do
      dpkg-deb -f "$deb" Depends | grep -q "$library" ||
        fail "the package's dependencies do not name $library: $(dpkg-deb -f "$deb" Depends)"
    done
    lintian --fail-on error,warning "$deb" > "$scratch/lintian" 2>&1 ||
      fail "lintian: $(cat "$scratch/lintian")"
    dpkg-deb -x "$deb" "$scratch/root"
    # The installed size counted from the files: each at most a KiB more, each other entry one.
    declared=$(dpkg-deb -f "$deb" Installed-Size)
    read -r bytes entries < <(find "$scratch/root" -mindepth 1 -printf '%s %y\n' |
      awk '$2 == "f" { b += $1; next } { e++ } END { print b, e }')
    files=$(find "$scratch/root" -type f | wc -l)
    [ "$declared" -ge $((bytes / 1024)) ] && [ "$declared" -le $((bytes / 1024 + files + entries)) ] ||
      fail "Installed-Size $declared KiB for $bytes bytes in $files files"
    # Hardened as Debian builds: PIE, the stack protector, _FORTIFY_SOURCE, RELRO and immediate
    # binding. Control-flow protection (-fcf-protection) is not among this Debian release's
    # build flags for amd64, so it is not asked for.
    for program in "$scratch"/root/usr/games/*; do
      hardening-check --nocfprotection "$program" > "$scratch/hardening" 2>&1 ||
        fail "hardening-check: $(cat "$scratch/hardening")"
    done
    ;;
  *) fail "mode install or package, not $mode" ;;
esac
usr=$scratch/root/usr

# ---- The layout ----
for file in games/kudlen games/kudlen-replay share/kudlen/EGAVGA.BGI share/kudlen/LITT.CHR \
  share/applications/kudlen.desktop share/doc/kudlen/copyright \
  share/doc/kudlen/status-json.md share/doc/kudlen/file-formats.md \
  lib/systemd/user/kudlen-remind.service lib/systemd/user/kudlen-remind.timer; do
  [ -f "$usr/$file" ] || fail "$file is not installed"
done
# Every program in games/ alone (as Debian's games: /usr/games is on every user's PATH there),
# each with its manual page, and its --version naming the licence of the LICENSE file.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
copyright=$(grep '^Copyright ' "$source_dir/LICENSE")
[ ! -e "$usr/bin" ] || fail "installed in bin/: $(ls "$usr/bin")"
for program in "$usr"/games/*; do
  name=$(basename "$program")
  [ -f "$usr/share/man/man6/$name.6.gz" ] || fail "$name has no manual page"
  "$program" --version > "$scratch/version" || fail "$name --version"
  grep -qxF "$copyright" "$scratch/version" && grep -q "MIT licence" "$scratch/version" ||
    fail "$name --version does not name the licence: $(cat "$scratch/version")"
done
for size in 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/kudlen.png
  [ -f "$icon" ] || fail "no $size x $size icon"
  # The PNG header's width and height, four bytes each, big-endian.
  [ "$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
    fail "the ${size}x${size} icon is $(od --endian=big -An -tu4 -j16 -N8 "$icon")"
done
metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml)
unexpected=$(cd "$scratch/root" && find . -type f -o -type l | grep -v -E \
  '^\./usr/(games/kudlen[a-z-]*|share/(kudlen/(EGAVGA\.BGI|LITT\.CHR)|man/man6/kudlen[a-z-]*\.6\.gz|applications/kudlen\.desktop|icons/hicolor/[0-9]+x[0-9]+/apps/kudlen\.png|metainfo/[^/]+\.metainfo\.xml|doc/kudlen/(copyright|changelog\.gz|status-json\.md|file-formats\.md))|lib/systemd/user/kudlen[a-z-]*\.(service|timer))$' || true)
[ -z "$unexpected" ] || fail "installed besides the game: $unexpected"

# ---- The installed kudlen, started from a desktop's home folder: no driver file, no display ----
mkdir -p "$scratch/home" "$scratch/data" "$scratch/elsewhere"
run_kudlen() {  # ARGS...: the installed kudlen in a bare environment, from a folder of no game
  (cd "$scratch/elsewhere" &&
    env -i HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" PATH=/usr/bin:/bin \
      "$usr/games/kudlen" "$@" > "$scratch/out" 2> "$scratch/err")
}
player=$scratch/data/kudlen
run_kudlen --where || fail "--where"
[ "$(cat "$scratch/out")" = "$player" ] || fail "--where gives $(cat "$scratch/out"), not $player"
[ ! -e "$player" ] || fail "--where made the player folder"
set +e
run_kudlen
code=$?
set -e
[ "$code" = 1 ] && [ ! -s "$scratch/out" ] && [ "$(wc -l < "$scratch/err")" = 1 ] &&
  grep -q '^kudlen: cannot start graphics: no display' "$scratch/err" ||
  fail "no display: exit 1 and one line (got $code: $(cat "$scratch/err"))"
for file in EGAVGA.BGI LITT.CHR; do
  cmp -s "$usr/share/kudlen/$file" "$player/$file" || fail "the player folder has no $file"
done
[ "$(ls "$player" | wc -l)" = 2 ] || fail "the player folder holds more: $(ls "$player")"

# ---- The installed kudlen-replay plays a whole game there: a new pet, saved, found again ----
"$usr/games/kudlen-replay" --dir "$player" --clock "2026-03-05 10:00:00" --keys x,esc \
  > "$scratch/out" 2>&1 || fail "kudlen-replay, a new pet: $(cat "$scratch/out")"
[ "$(stat -c %s "$player/kudlen.dat")" = 62 ] || fail "no save file after Esc"
"$usr/games/kudlen-replay" --dir "$player" --clock "2026-03-07 10:00:00" --keys x,esc \
  > "$scratch/out" 2>&1 || fail "kudlen-replay, the pet again: $(cat "$scratch/out")"
# Found and reckoned: two days later the pet is 3 days old (the age, slot 28, at byte 54).
[ "$(od -An -td2 -j54 -N2 "$player/kudlen.dat" | tr -d ' ')" = 3 ] ||
  fail "the second run did not find the pet: age $(od -An -td2 -j54 -N2 "$player/kudlen.dat")"
run_kudlen --help
grep -qx "Game folder now: $player (the player's own folder)" "$scratch/out" || fail "--help"
# The package's programs point to the documents where it installs them (a DESTDIR install of
# the test build names its own prefix's).
if [ "$mode" = package ]; then
  for page in kudlen kudlen-replay; do zcat "$usr/share/man/man6/$page.6.gz"; done |
    cat - "$scratch/out" | sed 's/\\-/-/g' | grep -o '/usr/share/doc/kudlen/[a-z-]*\.md' | sort -u > "$scratch/docs"
  [ "$(wc -l < "$scratch/docs")" = 2 ] || fail "the help and manual pages name $(cat "$scratch/docs")"
  while read -r doc; do
    [ -f "$scratch/root$doc" ] || fail "--help or a manual page points to $doc, not installed"
  done < "$scratch/docs"
fi

# ---- The validators, each where it is installed ----
validate() {  # TOOL ARGS...
  if command -v "$1" > /dev/null; then
    "$@" > "$scratch/valid" 2>&1 || fail "$*: $(cat "$scratch/valid")"
  else
    echo "$mode test: $1 is not installed, not run"
  fi
}
validate desktop-file-validate "$usr/share/applications/kudlen.desktop"
validate appstreamcli validate --pedantic --no-net "$metainfo"
validate appstream-util validate-relax --nonet "$metainfo"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no licence"
for control in keyboard gamepad; do
  grep -q "<control>$control</control>" "$metainfo" || fail "the metainfo does not say $control"
done
# The reminder's units: the service starts the installed game; both as systemd reads them, with
# the service pointed at the program in this tree (systemd-analyze checks that it is there).
units=$usr/lib/systemd/user
grep -qx 'ExecStart=/usr/games/kudlen --remind' "$units/kudlen-remind.service" ||
  fail "the service starts $(grep ExecStart "$units/kudlen-remind.service")"
grep -qx 'Persistent=true' "$units/kudlen-remind.timer" || fail "the timer is not persistent"
if command -v systemd-analyze > /dev/null; then
  mkdir -p "$scratch/units" "$scratch/runtime"
  cp "$units"/* "$scratch/units/"
  sed -i "s|^ExecStart=/usr/games/|ExecStart=$usr/games/|" "$scratch"/units/*.service
  XDG_RUNTIME_DIR=$scratch/runtime systemd-analyze --user --man=no verify "$scratch"/units/* \
    > "$scratch/valid" 2>&1 || fail "systemd-analyze verify: $(cat "$scratch/valid")"
  [ ! -s "$scratch/valid" ] || fail "systemd-analyze warns: $(cat "$scratch/valid")"
else
  echo "$mode test: systemd-analyze is not installed, not run"
fi
for page in "$usr"/share/man/man6/*.6.gz; do
  name=$(basename "$page" .gz)
  zcat "$page" > "$scratch/$name"
  validate groff -man -ww -z "$scratch/$name"
  [ ! -s "$scratch/valid" ] || fail "groff warns on $name: $(cat "$scratch/valid")"
  validate mandoc -Tlint -Wwarning "$scratch/$name"
  [ ! -s "$scratch/valid" ] || fail "mandoc warns on $name: $(cat "$scratch/valid")"
done
echo "$mode test: passed"
