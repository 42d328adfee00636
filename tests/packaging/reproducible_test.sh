#!/usr/bin/env bash
# Two builds of the same sources, in other folders and a day and a half apart by the clock
# (faketime), make the same files: the Debian package byte for byte, and every file of the site.
# Where they differ, the files inside that differ are named.
#
# usage: bash tests/packaging/reproducible_test.sh PACKAGE_BUILD PACKAGE_AGAIN SITE SITE_AGAIN
# (exit code 77, skipped, when a build is missing: make package-build package-again web web-again)
set -euo pipefail
package=$1 package_again=$2 site=$3 site_again=$4
for made in "$package"/kudlen_*.deb "$package_again"/kudlen_*.deb "$site/index.html" \
  "$site_again/index.html"; do
  [ -f "$made" ] || { echo "reproducible test: no $made, skipped"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

deb=$(ls "$package"/kudlen_*.deb)
deb_again=$package_again/$(basename "$deb")
if ! cmp -s "$deb" "$deb_again"; then
  echo "reproducible test: $deb and $deb_again differ"
  dpkg-deb -R "$deb" "$scratch/one"
  dpkg-deb -R "$deb_again" "$scratch/two" 2> /dev/null || echo "  not a package: $deb_again"
  diff -rq "$scratch/one" "$scratch/two" | sed 's/^/  /' || true
  dpkg-deb -c "$deb" > "$scratch/one.list"
  dpkg-deb -c "$deb_again" > "$scratch/two.list" 2> /dev/null || true
  diff "$scratch/one.list" "$scratch/two.list" | head -20 | sed "s/^/  /" || true
  failed=1
fi
if ! diff -rq "$site" "$site_again" > "$scratch/site"; then
  echo "reproducible test: the sites differ:"
  sed 's/^/  /' "$scratch/site"
  failed=1
fi
[ "$failed" = 0 ] || exit 1
echo "reproducible test: the package ($(stat -c %s "$deb") bytes) and the site ($(ls "$site" | wc -l) files) are the same"
