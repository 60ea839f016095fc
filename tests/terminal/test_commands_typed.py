"""Every command typed at a terminal: its prompt shows, Ctrl-C cancels it and
the session goes on, in a UTF-8 locale and with no locale at all."""
import os
import re
import shutil
import tempfile
import unittest

from terminal import Terminal, locale_env

# Commands that end the session are typed last, on their own.
ENDS_SESSION = {"QUIT", "EXIT"}


def command_names(help_text):
    """The first name of every command that HELP lists: the host's, then the
    plug-in's."""
    host, plugin = [], []
    names = host
    for line in help_text.split("\n"):
        if line.startswith("Plug-in commands"):
            names = plugin
        m = re.match(r"^  (\S+?)(?:,| {2,})", line)
        if m:
            names.append(m.group(1))
    return host, plugin


class CommandsTyped(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="torvel-typed-")
        self.addCleanup(shutil.rmtree, self.home, True)

    def run_every_command(self, utf8):
        t = Terminal(env=locale_env(utf8, self.home), cwd=self.home)
        self.assertTrue(t.settle(), t.text())
        self.assertTrue(t.line("help"), t.text())
        host, plugin = command_names(t.text())
        self.assertEqual(len(plugin), 47, plugin)
        self.assertIn("-LAYER", host)
        for name in host + plugin:
            if name.upper() in ENDS_SESSION:
                continue
            with self.subTest(command=name):
                before = len(t.text())
                self.assertTrue(t.line(name), "no prompt after %s:\n%s" % (name, t.text()[before:]))
                shown = t.text()[before:]
                # a prompt or the next "Command:" (commands that ask nothing)
                prompt = t.last_line()
                self.assertNotIn("Segmentation", shown)
                self.assertTrue(t.alive(), "torvel ended at %s:\n%s" % (name, shown))
                if not prompt.startswith("Command:"):
                    t.keys(b"\x03")
                    self.assertTrue(t.settle(), shown)
                    # some commands go back one prompt first: cancel until Command:
                    for _ in range(3):
                        if t.last_line().startswith("Command:"):
                            break
                        t.keys(b"\x03")
                        t.settle()
                    self.assertTrue(t.last_line().startswith("Command:"),
                                    "%s was not cancelled:\n%s" % (name, t.text()[before:]))
                # the non-ASCII the command showed reached the terminal as UTF-8
                self.assertNotIn("\ufffd", t.text()[before:])
        # the session goes on: a command still runs after them all
        self.assertTrue(t.line("-layer m AFTER"))
        t.line("")
        self.assertIn("Command: -layer m AFTER", t.text())
        self.assertEqual(t.close(), 0, t.text()[-2000:])

    def test_in_a_utf8_locale(self):
        self.run_every_command(utf8=True)

    def test_with_no_locale(self):
        self.run_every_command(utf8=False)


class ChineseTyped(unittest.TestCase):
    def test_a_layer_named_in_chinese_is_made_in_the_drawings_code_page(self):
        home = tempfile.mkdtemp(prefix="torvel-typed-")
        self.addCleanup(shutil.rmtree, home, True)
        transcript = os.path.join(home, "t.txt")
        for utf8 in (True, False):
            with self.subTest(utf8=utf8):
                t = Terminal(["--transcript", transcript], env=locale_env(utf8, home), cwd=home)
                t.settle()
                t.line("-layer m 牆體")
                t.line("")
                # Tab completes the new name at the layer prompt
                t.keys("-layer s 牆")
                t.keys(b"\t")
                t.settle()
                t.line("")
                t.line("")
                t.line("setvar clayer")
                t.line("")
                text = t.text()
                t.close()
                self.assertIn("Enter name for new layer (becomes the current layer) <0>: 牆體", text)
                self.assertIn('Enter new value for CLAYER <"牆體">', text)
                self.assertIn("Command: -layer s 牆體", text)
                with open(transcript, "rb") as f:
                    raw = f.read()
                # the plug-in and the drawing speak Big5
                self.assertIn("牆體".encode("big5"), raw)
                self.assertNotIn("牆體".encode("utf-8"), raw)


if __name__ == "__main__":
    unittest.main()
