#!/bin/bash
# Checks the layers of the code: every #include "folder/file.h" in the files under SRC (src/ by
# default) against SRC/layers.txt, which lists for each folder the folders it may include. Fails,
# naming the file and the include, on an include of any other folder, on a folder that the list
# does not name, and on a cycle in the list. The build runs it before compiling, and make test
# shows it failing on a bad include (tests/layering_test.sh).
set -u
src=${1:-src}
layers=layers.txt
cd "$src" 2> /dev/null && [ -f "$layers" ] || { echo "no $src/$layers" >&2; exit 2; }

# Files in src/ itself are the programs' mains, the folder "main".
folders=$(find . -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' |
  sed 's|^\./||; s|^\.$|main|' | sort -u | tr '\n' ' ')
find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort |
  xargs awk -v layers="$layers" -v src="$src" -v folders="$folders" '
    function folder(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "main" }
    function fault(text) { print src "/" text > "/dev/stderr"; failed = 1 }
    BEGIN {
      while ((getline line < layers) > 0) {
        if (line !~ /^[a-z\/]+:/) continue
        from = substr(line, 1, index(line, ":") - 1)
        listed[from] = 1
        n = split(substr(line, index(line, ":") + 1), uses, " ")
        for (i = 1; i <= n; i++) { allowed[from " " uses[i]] = 1; used[uses[i]] = 1 }
      }
      for (f in used) if (!(f in listed)) fault(layers ": " f " is used but has no line of its own")
      n = split(folders, present, " ")
      for (i = 1; i <= n; i++)
        if (!(present[i] in listed)) fault(present[i] ": a folder that " layers " does not name")
    }
    FNR == 1 { from = folder(FILENAME) }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      inc = $0
      sub(/^[^"]*"/, "", inc)
      sub(/".*/, "", inc)
      to = folder(inc)
      if (to == "main") to = from  # beside the file
      if (to != from && !((from " " to) in allowed))
        fault(FILENAME ": #include \"" inc "\": " from " may not include " to " (" layers ")")
    }
    END { exit failed }'
[ $? = 0 ] || exit 1

# One way down: the allowed edges have no cycle (tsort names the folders of one).
edges=$(awk -F: '/^[a-z\/]+:/ { n = split($2, to, " "); for (i = 1; i <= n; i++) print $1, to[i] }' "$layers")
if ! loop=$(tsort 2>&1 > /dev/null <<< "$edges"); then
  echo "$src/$layers has a cycle through: $(awk '/input contains a loop/ { if (n++) exit; next }
    { sub(/^tsort: /, ""); printf "%s ", $0 }' <<< "$loop")" >&2
  exit 1
fi
