#!/usr/bin/env python3
"""Plays kudlen-terminal in a pseudo-terminal of a given size, as a player at a terminal would: waits
for the game to take the terminal, types the keys (kudlen-replay's names) one after another, and
reads everything the game sends until it ends.

Writes the game's text (what it wrote once the terminal was restored, line breaks as "\\n") to
--text, and the picture it last showed, read back from its half blocks, to --picture as a PPM
(two pixels a cell). With --expect-picture PNG and --cells TOOL, compares that picture with the
cells kudlen-terminal makes of the PNG, as its own placement and scale-down make them
(kudlen-half-block-cells, the TOOL), and fails on a difference. Checks that the terminal was left as it
was found: its modes restored and the other screen left. Exits with the game's exit code, or 90
and the reason on standard error when the run or a check failed.

usage: pty_play.py [--size COLSxROWS] [--keys K,K,...] [--gap MS] [--hang-up-after MS]
                   [--signal-after NAME:MS] [--text FILE] [--picture FILE]
                   [--expect-picture PNG --cells TOOL] -- COMMAND...
"""
import argparse
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

KEYS = {'space': b' ', 'enter': b'\r', 'esc': b'\x1b', 'left': b'\x1b[D', 'right': b'\x1b[C',
        'up': b'\x1b[A', 'down': b'\x1b[B', 'f1': b'\x1bOP', 'ctrl+break': b'\x03',
        'ctrl+c': b'\x03'}
ENTER, LEAVE = b'\x1b[?1049h', b'\x1b[?1049l'


def fail(why):
    sys.stderr.write('pty_play: %s\n' % why)
    sys.exit(90)


def innermost(pid):
    """The process the command finally runs: a wrapper's (faketime's) child, where it has one."""
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/stat' % entry) as f:
                    fields = f.read().rsplit(')', 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                return innermost(int(entry))
    return pid


def key_bytes(name):
    if name in KEYS:
        return KEYS[name]
    if len(name) == 1:
        return name.encode()
    fail('no bytes for the key %r' % name)


class Screen:
    """The terminal as far as kudlen-terminal drives it: cursor moves, clears, colours, half blocks."""

    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.clear()
        self.x = self.y = 0
        self.fg = self.bg = (0, 0, 0)

    def clear(self):
        self.cells = [[((0, 0, 0), (0, 0, 0))] * self.cols for _ in range(self.rows)]

    def put(self, upper, lower):
        if 0 <= self.y < self.rows and 0 <= self.x < self.cols:
            self.cells[self.y][self.x] = (upper, lower)
        self.x += 1

    def feed(self, text):
        for m in re.finditer(r'\x1b\[([0-9;?]*)([A-Za-z])|\x1b.|([\s\S])', text):
            params, command, ch = m.group(1), m.group(2), m.group(3)
            if ch is not None:
                if ch == '\u2580':
                    self.put(self.fg, self.bg)
                elif ch == '\u2584':
                    self.put(self.bg, self.fg)
                elif ch == '\u2588':
                    self.put(self.fg, self.fg)
                elif ch == ' ':
                    self.put(self.bg, self.bg)
                continue
            if command == 'H':
                parts = [int(p) if p else 1 for p in (params or '1;1').split(';')]
                self.y, self.x = parts[0] - 1, (parts[1] if len(parts) > 1 else 1) - 1
            elif command == 'J' and params == '2':
                self.clear()
            elif command == 'm':
                codes = [int(c) if c else 0 for c in params.split(';')]
                i = 0
                while i < len(codes):
                    if codes[i] == 0:
                        self.fg = (255, 255, 255)
                        self.bg = (0, 0, 0)
                    elif codes[i] in (38, 48) and codes[i + 1] == 2:
                        colour = tuple(codes[i + 2:i + 5])
                        if codes[i] == 38:
                            self.fg = colour
                        else:
                            self.bg = colour
                        i += 4
                    i += 1

    def ppm(self):
        out = bytearray(b'P6\n%d %d\n255\n' % (self.cols, 2 * self.rows))
        for row in self.cells:
            for half in (0, 1):
                for cell in row:
                    out += bytes(cell[half])
        return bytes(out)


def expected_cells(png, tool, cols, rows):
    """Where kudlen-terminal puts `png` on a terminal of `cols` x `rows`, and its cells there."""
    rgb = subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True,
                         capture_output=True).stdout
    made = subprocess.run([tool, str(cols), str(rows)], input=rgb, capture_output=True)
    if made.returncode != 0:
        fail('%s %s: %s' % (tool, png, made.stderr.decode().strip()))
    lines = made.stdout.decode().splitlines()
    x0, y0, width, cells_high = (int(v) for v in lines[0].split())
    colour = lambda hex6: tuple(bytes.fromhex(hex6))
    cells = [[tuple(colour(half) for half in cell.split('/')) for cell in line.split()]
             for line in lines[1:]]
    if len(cells) != cells_high or any(len(line) != width for line in cells):
        fail('%s: %d rows of cells, not %d of %d' % (tool, len(cells), cells_high, width))
    return x0, y0, cells


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--size', default='120x45')
    ap.add_argument('--keys', default='')
    ap.add_argument('--gap', type=int, default=150)
    ap.add_argument('--hang-up-after', type=int)
    ap.add_argument('--signal-after')
    ap.add_argument('--text')
    ap.add_argument('--picture')
    ap.add_argument('--expect-picture')
    ap.add_argument('--cells')
    ap.add_argument('--timeout', type=float, default=120)
    ap.add_argument('command', nargs='+')
    args = ap.parse_args()
    if args.expect_picture and not args.cells:
        fail('--expect-picture needs --cells')
    cols, rows = (int(v) for v in args.size.split('x'))

    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))
        os.environ['TERM'] = 'xterm-256color'
        os.environ['COLORTERM'] = 'truecolor'
        os.execvp(args.command[0], args.command)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))
    output = bytearray()
    keys = [key_bytes(k) for k in args.keys.split(',') if k]
    started = None
    next_key = 0.0
    hung_up = False
    deadline = time.monotonic() + args.timeout
    status = None
    while status is None:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            fail('the game did not end within %g s' % args.timeout)
        if started is None and ENTER in output:
            started = time.monotonic()
            next_key = started + args.gap / 1000
        now = time.monotonic()
        if started is not None and keys and now >= next_key and not hung_up:
            os.write(master, keys.pop(0))
            next_key = now + args.gap / 1000
        if started is not None and args.hang_up_after is not None and not hung_up and \
                now >= started + args.hang_up_after / 1000:
            os.close(master)  # the link drops: the terminal is gone
            hung_up = True
        if started is not None and args.signal_after:
            name, ms = args.signal_after.split(':')
            if now >= started + int(ms) / 1000:
                os.kill(innermost(pid), getattr(signal, name))
                args.signal_after = None
        if not hung_up:
            ready, _, _ = select.select([master], [], [], 0.02)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b''
                output += data
        else:
            time.sleep(0.02)
        done, code = os.waitpid(pid, os.WNOHANG)
        if done:
            status = code
    if not hung_up:
        while True:
            ready, _, _ = select.select([master], [], [], 0.1)
            if not ready:
                break
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            output += data
    code = os.waitstatus_to_exitcode(status)
    if code < 0:
        fail('the game ended by signal %d' % -code)
    if ENTER not in output:
        fail('the game never took the terminal: %r' % bytes(output[-300:]))
    if not hung_up:
        if LEAVE not in output:
            fail('the game left the terminal on its other screen')
        after = output[output.rindex(LEAVE) + len(LEAVE):]
        if b'\x1b[?25h' not in output[output.rindex(ENTER):]:
            fail('the game left the cursor hidden')
        modes = termios.tcgetattr(master)
        if not modes[3] & termios.ICANON or not modes[3] & termios.ECHO:
            fail('the game left the terminal in raw mode')
    else:
        after = b''
    shown = output[output.index(ENTER):output.rindex(LEAVE) if LEAVE in output else len(output)]
    screen = Screen(cols, rows)
    screen.feed(shown.decode('utf-8', 'replace'))
    if args.text:
        with open(args.text, 'wb') as f:
            f.write(after.replace(b'\r\n', b'\n'))
    if args.picture:
        with open(args.picture, 'wb') as f:
            f.write(screen.ppm())
    if args.expect_picture:
        x0, y0, want = expected_cells(args.expect_picture, args.cells, cols, rows)
        differing = sum(1 for r, line in enumerate(want) for x, cell in enumerate(line)
                        if screen.cells[y0 + r][x0 + x] != cell)
        if differing:
            fail('%d cells of the last picture differ from %s scaled down' %
                 (differing, args.expect_picture))
    sys.exit(code)


if __name__ == '__main__':
    main()
