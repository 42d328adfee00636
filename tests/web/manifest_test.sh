#!/usr/bin/env bash
# The site's web app manifest as installability audits read it: every icon it names is in the
# site at the size it says, one of them at least 512 x 512 and "maskable", with all that is not
# black within the middle circle (four fifths of the side across) that a phone's mask keeps. And
# the page's line that names the licence, with the copyright line of the LICENSE file.
#
# usage: bash tests/web/manifest_test.sh SITE   (exit code 77, skipped, with no site: make web)
set -euo pipefail
site=$1
[ -f "$site/manifest.webmanifest" ] || { echo "manifest test: no site in $site, skipped"; exit 77; }
fail() {
  echo "manifest test FAILED: $*"
  exit 1
}
icons=$(node -e '
  const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const i of m.icons) console.log(i.src, i.sizes, i.purpose || "any");' "$site/manifest.webmanifest")
maskable=0
while read -r src sizes purpose; do
  [ -f "$site/$src" ] || fail "$src is not in the site"
  actual=$(identify -format '%wx%h' "$site/$src")
  [ "$actual" = "$sizes" ] || fail "$src is $actual, the manifest says $sizes"
  [ "$purpose" = maskable ] || continue
  side=${sizes%%x*}
  [ "$side" -ge 512 ] || continue
  # The box around all that is not black, as WxH+X+Y; its corners within the circle.
  read -r w h x y < <(convert "$site/$src" -bordercolor black -border 1 -trim -format '%w %h %X %Y\n' info: |
    tr -d '+')
  x=$((x - 1)) y=$((y - 1))
  awk -v w="$w" -v h="$h" -v x="$x" -v y="$y" -v s="$side" 'BEGIN {
    c = s / 2; r = 0.4 * s
    for (i = 0; i <= 1; i++) for (j = 0; j <= 1; j++) {
      dx = x + i * w - c; dy = y + j * h - c
      if (dx * dx + dy * dy > r * r) exit 1
    }
  }' || fail "$src reaches out of the middle circle: ${w}x$h at $x,$y"
  maskable=1
done <<< "$icons"
[ "$maskable" = 1 ] || fail "no maskable icon of 512 x 512 or more"
copyright=$(grep '^Copyright ' "$(dirname "$0")/../../LICENSE")
tr -s ' \n' '  ' < "$site/index.html" | grep -qF "<p id=\"licence\">$copyright. Free software under the MIT licence" ||
  fail "the page does not name the licence with \"$copyright\""
echo "manifest test: passed"
