#!/usr/bin/env python3
"""Keys at a terminal, on the real kv and programs on a pseudo terminal.

Every byte from 0x80 up, and Meta-X followed by a quote (D8 27), typed at
the menu's and at the search's prompt under the C and the C.UTF-8 locale,
reach no command of the line editor's own: no prompt but the system's, no
sanitizer report, the session goes on. Ctrl-C and Ctrl-\\ typed over and
over while programs start and end (the menu, the search, the update) end
neither a program nor kv.

  tests/e2e/terminal_keys_test.py BIN_DIR SOURCE_DIR
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = b"Befehl eingeben: "
MENU = b"INFOrmations-Abfrage"
SEARCH_HELP = b"Zeigt dieses Bild"
# What a sanitizer says, and kv when a program ends by a signal (or anything
# else: none of its lines belongs in these sessions).
BROKEN = [b"AddressSanitizer", b"runtime error", b"LeakSanitizer", b"kv: "]


class Session:
    def __init__(self, kv, cwd, locale):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LC_ALL")}
            env.update(TERM="xterm", LC_ALL=locale, COLUMNS="80", LINES="25")
            os.execve(kv, [kv], env)
        self.out = b""
        self.mark = 0
        self.status = None

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.02)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                return False
            self.out += data
        return True

    def editing(self):
        try:
            return not termios.tcgetattr(self.fd)[3] & termios.ICANON
        except termios.error:
            return False

    # Waits for `text` after the mark, and for the line editor to have the
    # terminal; moves the mark past it.
    def wait_for(self, text, what):
        deadline = time.time() + 30
        while time.time() < deadline:
            at = self.out.find(text, self.mark)
            if at >= 0 and (text != PROMPT or self.editing()):
                self.mark = at + len(text)
                return
            if not self.pump(0.05):
                break
        fail(f"{what}: no {text!r}; output since the mark:\n{self.out[self.mark:][-3000:]!r}")

    def type(self, data):
        os.write(self.fd, data)

    def finish(self):
        deadline = time.time() + 30
        while time.time() < deadline and self.pump(0.1):
            pass
        _, status = os.waitpid(self.pid, 0)
        self.status = status
        os.close(self.fd)
        return status


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def check_clean(session, what):
    for text in BROKEN:
        if text in session.out:
            at = session.out.find(text)
            fail(f"{what}: {text!r} in the output:\n{session.out[max(0, at - 1500):at + 500]!r}")
    # The line editor's own command prompt starts a line with ": ".
    if b"\n: " in session.out or b"\r: " in session.out:
        fail(f"{what}: a prompt of the line editor's own:\n{session.out[-3000:]!r}")


# Every byte from 0x80 up, each followed by Ctrl-C (which clears the line),
# then all of them in a row, then D8 27 RETURN.
def high_bytes():
    keys = b"".join(bytes([b]) + b"\x03" for b in range(0x80, 0x100))
    return keys + bytes(range(0x80, 0x100)) + b"\x03" + b"\xd8'\r"


def every_byte_at_both_prompts(kv, home, locale):
    what = f"bytes from 0x80 under {locale}"
    s = Session(kv, home, locale)
    s.wait_for(PROMPT, what + ", menu")
    s.type(high_bytes())
    s.wait_for(b"'\r\n", what + ", menu")
    s.wait_for(PROMPT, what + ", menu after the bytes")
    s.type(b"i\r")
    s.wait_for(SEARCH_HELP, what + ", search")
    s.wait_for(PROMPT, what + ", search")
    s.type(high_bytes())
    s.wait_for(b"'\r\n", what + ", search")
    s.wait_for(PROMPT, what + ", search after the bytes")
    s.type(b"f apfelkuchen\r")
    s.wait_for(b"2 Dokument(e)", what + ", search still works")
    s.wait_for(PROMPT, what)
    s.type(b"b\r")
    s.wait_for(MENU, what + ", back in the menu")
    s.wait_for(PROMPT, what)
    s.type(b"b\r")
    status = s.finish()
    check_clean(s, what)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"{what}: kv ended with status {status}:\n{s.out[-2000:]!r}")


# Types Ctrl-C and Ctrl-\ for `seconds`, one pair every few milliseconds,
# then gives the programs a second to take the last of them: a Ctrl-C still
# pending when the next command is typed clears that command's line, which is
# what Ctrl-C is for, not a fault (seen on a loaded machine).
def hammer(session, seconds):
    end = time.time() + seconds
    while time.time() < end:
        session.type(b"\x03\x1c")
        session.pump(0.004)
    settle = time.time() + 1.0
    while time.time() < settle:
        session.pump(0.05)


def interrupts_across_program_starts(kv, home, locale):
    what = f"Ctrl-C and Ctrl-\\ under {locale}"
    s = Session(kv, home, locale)
    s.wait_for(PROMPT, what)
    for round_ in range(3):
        s.type(b"i\r")
        hammer(s, 0.6)
        s.wait_for(PROMPT, f"{what}, search start {round_}")
        s.type(b"b\r")
        hammer(s, 0.6)
        s.wait_for(MENU, f"{what}, menu start {round_}")
        s.wait_for(PROMPT, f"{what}, menu start {round_}")
    if locale.endswith("UTF-8"):
        # The update (U umlaut BER), interrupted or not: the menu comes back.
        s.type("\u00fc\r".encode())
        hammer(s, 0.6)
        s.wait_for(MENU, what + ", after the update")
        s.wait_for(PROMPT, what + ", after the update")
    s.type(b"h\r")
    s.wait_for(b"Durch Eingabe von HILFE", what + ", the session goes on")
    s.wait_for(PROMPT, what)
    s.type(b"b\r")
    status = s.finish()
    for text in BROKEN:
        if text in s.out:
            fail(f"{what}: {text!r} in the output:\n{s.out[-3000:]!r}")
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"{what}: kv ended with status {status}:\n{s.out[-2000:]!r}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    bin_dir, src = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp()
    try:
        home = os.path.join(work, "run")
        os.makedirs(os.path.join(home, "A"))
        env = dict(os.environ, LC_ALL="C")
        subprocess.run([os.path.join(bin_dir, "kvmkconf"), "--kv-bat", home], check=True,
                       stdout=subprocess.DEVNULL, env=env)
        subprocess.run([os.path.join(src, "tools/demo/make-demo"), home, bin_dir], check=True,
                       stdout=subprocess.DEVNULL, env=env)
        kv = os.path.join(bin_dir, "kv")
        for locale in ("C", "C.UTF-8"):
            every_byte_at_both_prompts(kv, home, locale)
            interrupts_across_program_starts(kv, home, locale)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
