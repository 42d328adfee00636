#!/usr/bin/env python3
"""The picture a terminal shows in half blocks, as a PPM image: two pixels a cell, the upper one in
the foreground colour of an upper half block and the lower one in its background colour.

Reads what `tmux capture-pane -p -e` gives (one line of cells a row, 24-bit SGR colours) on
standard input and writes the PPM to standard output; the cells outside the picture are black.

usage: tmux capture-pane -p -e -t PANE | half_block_picture.py > picture.ppm
"""
import re
import sys

UPPER, LOWER, FULL = '\u2580', '\u2584', '\u2588'


def cells(line):
    fg = bg = (0, 0, 0)
    row = []
    for token in re.finditer(r'\x1b\[([0-9;]*)m|(.)', line):
        if token.group(2) is not None:
            ch = token.group(2)
            if ch == UPPER:
                row.append((fg, bg))
            elif ch == LOWER:
                row.append((bg, fg))
            elif ch == FULL:
                row.append((fg, fg))
            else:
                row.append((bg, bg))
            continue
        codes = [int(c) if c else 0 for c in token.group(1).split(';')]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                fg = bg = (0, 0, 0)
            elif c in (38, 48) and i + 4 < len(codes) + 0 and codes[i + 1] == 2:
                colour = tuple(codes[i + 2:i + 5])
                if c == 38:
                    fg = colour
                else:
                    bg = colour
                i += 4
            elif c == 39:
                fg = (0, 0, 0)
            elif c == 49:
                bg = (0, 0, 0)
            i += 1
    return row


def main():
    rows = [cells(line) for line in sys.stdin.read().split('\n')]
    while rows and not rows[-1]:
        rows.pop()
    width = max((len(r) for r in rows), default=0)
    out = sys.stdout.buffer
    out.write(b'P6\n%d %d\n255\n' % (width, 2 * len(rows)))
    for row in rows:
        for half in (0, 1):
            line = bytearray()
            for x in range(width):
                line += bytes(row[x][half] if x < len(row) else (0, 0, 0))
            out.write(line)


if __name__ == '__main__':
    main()
