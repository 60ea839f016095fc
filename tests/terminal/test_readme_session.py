"""The README's short session, typed at a terminal line by line: what torvel
shows must be the README's text, so that the README cannot drift from what
torvel does. What is typed is read off the README itself: wherever torvel
waits for input, the README's line at that place holds the prompt followed by
what the user typed (^C and ^D stand for their keys)."""
import os
import shutil
import tempfile
import unittest

from terminal import Terminal, locale_env

README = os.environ.get("TOLLEX_README", os.path.join(os.path.dirname(__file__), "..", "..", "README.md"))


def readme_session():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index("## A short session")
    block = text[text.index("```text\n", start) + len("```text\n"):]
    block = block[:block.index("```")]
    lines = block.rstrip("\n").split("\n")
    assert lines[0].startswith("$ scripts/run"), lines[0]
    return lines[1:]


def without_trailing_blanks(lines):
    lines = [line.rstrip() for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


class ReadmeSession(unittest.TestCase):
    def test_the_readme_session_is_what_torvel_shows(self):
        expected = readme_session()
        home = tempfile.mkdtemp(prefix="torvel-readme-")
        self.addCleanup(shutil.rmtree, home, True)
        t = Terminal(env=locale_env(True, home), cwd=home)
        self.assertTrue(t.settle(), t.text())
        ended = False
        for _ in range(len(expected) + 1):
            screen = t.text().split("\n")
            k = len(screen) - 1
            self.assertLess(k, len(expected), "torvel shows more than the README:\n" + t.text())
            prompt, line = screen[k], expected[k]
            if line == prompt.rstrip():
                line = prompt   # the README keeps no trailing blanks
            self.assertTrue(line.startswith(prompt) and prompt,
                            "line %d: torvel waits at %r where the README has %r\nscreen so far:\n%s"
                            % (k + 1, prompt, line, t.text()))
            typed = line[len(prompt):]
            if typed == "^D":
                t.keys(b"\x04")
                ended = True
                break
            if typed == "^C":
                t.keys(b"\x03")
                t.settle()
            else:
                self.assertTrue(t.line(typed), t.text())
        self.assertTrue(ended, "the README session does not end with ^D")
        status = t.close()
        self.assertEqual(without_trailing_blanks(t.text().split("\n")), without_trailing_blanks(expected))
        self.assertEqual(status, 0)
        # what the session wrote is there
        for name in ("plan.png", "plan.dxf"):
            if any(name in line for line in expected):
                self.assertTrue(os.path.getsize(os.path.join(home, name)) > 0, name)


if __name__ == "__main__":
    unittest.main()
