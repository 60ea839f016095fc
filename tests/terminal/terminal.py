"""Runs torvel on a pseudo-terminal and types at it as a person does.

The terminal is 200 columns wide, so that long prompts are not wrapped by the
line editor. What the terminal shows is kept as text: the terminal's CR LF
line ends become LF and the editor's cursor escapes are dropped.
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time
import unicodedata

TORVEL = os.environ.get("TORVEL", "torvel")
PLUGIN = os.environ.get("TORVEL_PLUGIN", "")

_ESCAPE = re.compile(r"\x1b(?:\[([0-9;?]*)[ -/]*([@-~])|[()][0-9A-Za-z]|[=>78])")


_SANITIZER_NOTE = re.compile(r"^==\d+==WARNING: ASan ")


def _width(ch):
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def render(raw):
    """The screen's lines after `raw`: a small terminal that knows what the
    line editor sends (CR, LF, backspace, cursor moves and line erases),
    with CJK characters two columns wide. Scrolled lines are kept."""
    rows = [[]]
    row = col = 0
    text = raw.decode("utf-8", "replace")
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\x1b":
            m = _ESCAPE.match(text, i)
            if not m:
                i += 1
                continue
            i = m.end()
            args, final = m.group(1), m.group(2)
            n = int(args) if args and args.isdigit() else 1
            line = rows[row]
            if final == "G":
                col = max(0, n - 1)
            elif final == "C":
                col += n
            elif final == "D":
                col = max(0, col - n)
            elif final == "A":
                row = max(0, row - n)
            elif final == "B":
                row += n
                while len(rows) <= row:
                    rows.append([])
            elif final == "K":
                del line[col:]
            elif final == "J":
                del line[col:]
                del rows[row + 1:]
            continue
        i += 1
        if ch == "\n":
            row += 1
            while len(rows) <= row:
                rows.append([])
        elif ch == "\r":
            col = 0
        elif ch == "\b":
            col = max(0, col - 1)
        elif ch < " " or ch == "\x7f":
            continue
        else:
            line = rows[row]
            w = _width(ch)
            while len(line) < col + w:
                line.append(" ")
            line[col] = ch
            if w == 2:
                line[col + 1] = ""
            col += w
    return "\n".join("".join(cell for cell in line) for line in rows)

# How prompts end: torvel waits for input after them.
PROMPT_ENDS = (":", "：", "?", ">", "]")


class Terminal:
    def __init__(self, args=(), env=None, cwd=None, columns=200):
        self.raw = b""
        self.status = None
        environment = dict(os.environ if env is None else env)
        argv = [TORVEL] + (["--plugin", PLUGIN] if PLUGIN else []) + list(args)
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
                if cwd:
                    os.chdir(cwd)
                os.execve(argv[0], argv, environment)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    # ---------------------------------------------------------------- reading
    def _read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self._reap()
            return None
        self.raw += data
        return True

    def _reap(self):
        if self.status is None:
            _, status = os.waitpid(self.pid, 0)
            self.status = status

    def text(self):
        """Everything shown so far, as the lines a person reads (without the
        sanitizer's note on coroutines that a sanitized build prints first)."""
        lines = render(self.raw).split("\n")
        return "\n".join(l for l in lines if not _SANITIZER_NOTE.match(l))

    def last_line(self):
        return self.text().rsplit("\n", 1)[-1]

    def waiting(self):
        """True when the last line shown is a prompt that waits for input."""
        line = self.last_line().rstrip()
        return any(line.endswith(end) for end in PROMPT_ENDS)

    def settle(self, quiet=0.25, limit=20.0):
        """Reads until torvel has shown a prompt and been quiet for `quiet`
        seconds (or has ended). False when nothing settled within `limit`."""
        end = time.time() + limit
        idle = 0.0
        while time.time() < end:
            got = self._read(quiet)
            if got is None:
                return True
            idle = idle + quiet if not got else 0.0
            # a prompt, or a long silence after anything else
            if idle and (self.waiting() or idle >= 3.0):
                return True
        return False

    def wait_for(self, text, limit=20.0):
        end = time.time() + limit
        while time.time() < end and text not in self.text():
            if self._read(0.05) is None:
                break
        return text in self.text()

    # ---------------------------------------------------------------- typing
    def keys(self, data, pause=0.0):
        if isinstance(data, str):
            data = data.encode("utf-8")
        for i in range(len(data)):
            try:
                os.write(self.fd, data[i:i + 1])
            except OSError:
                return
            if pause:
                self._read(pause)

    def line(self, text=""):
        """Types a line and Enter, then waits for the next prompt."""
        self.keys(text)
        self.keys(b"\r")
        return self.settle()

    def alive(self):
        if self.status is not None:
            return False
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid:
            self.status = status
            return False
        return True

    def close(self, limit=10.0):
        """Ends the session (Ctrl-D until torvel leaves) and returns its exit
        status, or a negative signal number when it crashed."""
        end = time.time() + limit
        while self.status is None and time.time() < end:
            if self.waiting():
                self.keys(b"\x04")
            if self._read(0.2) is None:
                break
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self._reap()
        try:
            os.close(self.fd)
        except OSError:
            pass
        if os.WIFSIGNALED(self.status):
            return -os.WTERMSIG(self.status)
        return os.WEXITSTATUS(self.status)


def locale_env(utf8, home):
    """An environment with a UTF-8 locale, or with none at all (the C locale);
    history and settings go to `home`."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    if utf8:
        env["LANG"] = "C.UTF-8"
    env["HOME"] = home
    env["XDG_CONFIG_HOME"] = os.path.join(home, "config")
    env["TERM"] = "xterm"
    return env
