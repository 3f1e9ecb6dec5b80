#!/usr/bin/env python3
"""Writes Tavoret's help: the index "tavoret.hlp" and the HTML pages of
"help/" under resources/help/. The texts live in scripts/helptext/, in
Tavoret's own words; run this script after changing them and commit what it
writes.

    python3 scripts/make_help.py            write the pages and the index
    python3 scripts/make_help.py --check    only tell whether the committed
                                            files are what the texts give
    python3 scripts/make_help.py --refresh-examples TAVRUN
                                            run every example of the texts
                                            through tavrun and write what it
                                            shows into the texts' output,
                                            messages and dialogs sections
                                            (read the changes before keeping
                                            them: the help must be right, not
                                            only agree with the program)

The index is text, one entry a line, fields separated by tabs (ui/qhelpindex.h
reads it): contents entries, keywords and context numbers, each leading to
a page and an anchor. The test tests/apps/help_test.cpp holds the pages to
the program: every keyword and message has its entry, and every example's
output is what tavrun shows."""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.dont_write_bytecode = True  # nothing written beside the texts, not even by --check

from helptext import core  # noqa: E402
from helptext import (window, documents, language, statements, functions,  # noqa: E402
                      messages)

OUT = os.path.join(ROOT, "resources", "help")
PAGES = os.path.join(OUT, "help")
TEXTS = os.path.join(ROOT, "scripts", "helptext")

STYLE = """body { font-family: sans-serif; margin: 8px; }
h1 { font-size: 150%; color: #203060; }
h2 { font-size: 125%; color: #203060; margin-top: 18px; }
h3 { font-size: 110%; margin-top: 16px; margin-bottom: 2px; color: #302060; }
code, pre { font-family: monospace; }
pre { background: #f0f0f0; padding: 4px; margin-top: 0; }
pre.program { background: #f4f4ff; }
pre.output { background: #f4fff4; }
pre.messages, pre.dialogs { background: #fff4f0; }
p.syntax { font-family: monospace; color: #404040; margin-top: 0; margin-bottom: 2px; }
p.exhead { font-size: 90%; color: #505050; margin-bottom: 0; }
p.see { font-size: 90%; }
th { background: #e8e8f0; text-align: left; }"""


def build():
    h = core.Help()
    # The order of the contents.
    for module in (window, language, statements, functions, documents, messages):
        for pg in module.pages():
            h.add(pg)
    h.collect()
    contents_page = core.Page("index.html", "Tavoret Help")
    contents_page.text(
        "Tavoret is a desktop environment for numerical computing: you write programs in its array "
        "language, run them at full speed or line by line, and present the results in the two documents "
        "every program carries, the Report and the Draft.")
    rows = []
    for pg in h.pages:
        rows.append("- [[%s|%s]]" % (pg.name, pg.title))
    contents_page.text("\n".join(rows))
    contents_page.text(
        "F1 in a program window opens these contents, or the topic of the message selected in the "
        "message pane. Ctrl+F1 shows the help on the keyword at the caret; a right click on a keyword "
        "does the same. Help > Search opens the keyword index: type the first letters of a keyword, "
        "a statement, a function, an operator or a subject.")
    h.pages.insert(0, contents_page)
    return h


def index_lines(h):
    lines = ["TAVORET HELP 1",
             "# Tavoret's help index, written by scripts/make_help.py.",
             "pages\thelp/"]
    keywords = []
    topics = []
    for pg in h.pages:
        title = "Contents" if pg.name == "index.html" else pg.title
        lines.append("contents\t0\t%s\t%s" % (pg.name, title))
        for anchor, stitle in pg.sections():
            lines.append("contents\t1\t%s#%s\t%s" % (pg.name, anchor, stitle))
        for b in pg.blocks:
            if b[0] == "entry" and b[1].index:
                e = b[1]
                for w, a in zip(e.words, e.anchors + [e.anchors[0]] * len(e.words)):
                    keywords.append((w, "%s#%s" % (pg.name, a)))
        for w, a in pg.extra_keywords:
            keywords.append((w, "%s#%s" % (pg.name, a)))
        for n, a in pg.topics:
            topics.append((n, "%s#%s" % (pg.name, a)))
    seen = {}
    clashes = []
    for w, t in keywords:
        key = w.upper()
        if key in seen and seen[key] != t:
            clashes.append("keyword %r leads to %s and %s" % (w, seen[key], t))
        if key not in seen:
            seen[key] = t
            lines.append("keyword\t%s\t%s" % (t, w))
    if clashes:
        raise SystemExit("make_help.py: " + "\n  ".join(clashes))
    numbers = set()
    for n, t in sorted(topics):
        if n in numbers:
            raise SystemExit("make_help.py: topic %d twice" % n)
        numbers.add(n)
        lines.append("topic\t%d\t%s" % (n, t))
    return lines


def outputs(h):
    files = {}
    for pg in h.pages:
        files[os.path.join(PAGES, pg.name)] = h.render(pg, STYLE)
    files[os.path.join(OUT, "tavoret.hlp")] = "\n".join(index_lines(h)) + "\n"
    return files


def write(files):
    os.makedirs(PAGES, exist_ok=True)
    for f in os.listdir(PAGES):
        if f.endswith(".html") and os.path.join(PAGES, f) not in files:
            os.remove(os.path.join(PAGES, f))
    for path, text in files.items():
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def check(files):
    bad = []
    for path, text in files.items():
        try:
            with open(path, encoding="utf-8", newline="") as f:
                if f.read() != text:
                    bad.append(path)
        except OSError:
            bad.append(path)
    present = {os.path.join(PAGES, f) for f in os.listdir(PAGES) if f.endswith(".html")}
    bad += sorted(present - set(files))
    for b in bad:
        print("make_help.py --check: %s differs from what the texts give" % os.path.relpath(b, ROOT))
    return 1 if bad else 0


# ---------------------------------------------------------------- examples
def to_module_text(program):
    """The module text of an example: block brackets become block marks."""
    out = []
    for line in program.split("\n"):
        marks = []
        i = 0
        while i + 1 < len(line) and line[i] in core.BLOCK_STATES and line[i + 1] in core.BLOCK_BRACKETS:
            marks.append(chr(core.BLOCK_STATES[line[i]]))
            marks.append(chr(core.BLOCK_BRACKETS[line[i + 1]]))
            i += 2
        out.append("".join(marks) + line[i:])
    return "\n".join(out) + "\n"


def normalise_output(text):
    """The Draft as tavrun writes it, as the pages show it: a line break inside
    a paragraph starts a new line, blanks at line ends are dropped, and so are
    the form feeds that begin a new page."""
    text = text.replace("\r\n", "\n").replace("\r", "\n").replace("\f", "")
    lines = [ln.rstrip() for ln in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)


MESSAGE_LINE = re.compile(r"^\S.* - (Error|Warning|Notice|Execution Error) |^\S.* - Link Error: |^\S.* - \(line \d+\): ")


def run_example(tavrun, ex):
    with tempfile.TemporaryDirectory(prefix="tavhelp") as d:
        with open(os.path.join(d, "main.tvm"), "w", encoding="utf-8", newline="\n") as f:
            f.write(to_module_text(ex.program))
        args = [tavrun]
        for name, text in ex.modules:
            with open(os.path.join(d, name), "w", encoding="utf-8", newline="\n") as f:
                f.write(to_module_text(text))
        for name, text in ex.files:
            with open(os.path.join(d, name), "w", encoding="utf-8", newline="\n") as f:
                f.write(text + "\n")
        if "input" in ex.parts:
            with open(os.path.join(d, "input.txt"), "w", encoding="utf-8", newline="\n") as f:
                f.write(ex.get("input") + "\n")
            args += ["--input", "input.txt"]
        if "answers" in ex.parts:
            with open(os.path.join(d, "answers.txt"), "w", encoding="utf-8", newline="\n") as f:
                f.write(ex.get("answers") + "\n")
            args += ["--answers", "answers.txt"]
        r = subprocess.run(args + ["main.tvm"] + [name for name, _ in ex.modules], cwd=d, capture_output=True,
                           timeout=120)
    out = normalise_output(r.stdout.decode("utf-8", "replace"))
    msgs, dialogs = [], []
    for ln in r.stderr.decode("utf-8", "replace").split("\n"):
        if not ln:
            continue
        (msgs if MESSAGE_LINE.match(ln) else dialogs).append(ln.rstrip())
    return out, "\n".join(msgs), "\n".join(dialogs)


EX_BLOCK = re.compile(r"EX\(r'''\n(.*?)'''\)", re.S)


def refresh_examples(tavrun):
    changed = 0
    for fname in sorted(os.listdir(TEXTS)):
        if not fname.endswith(".py"):
            continue
        path = os.path.join(TEXTS, fname)
        with open(path, encoding="utf-8") as f:
            src = f.read()

        def redo(m):
            nonlocal changed
            ex = core.Example(m.group(1))
            out, msgs, dialogs = run_example(tavrun, ex)
            parts = [ex.program]
            for name, text in ex.modules:
                parts.append("--- module %s\n%s" % (name, text))
            for name, text in ex.files:
                parts.append("--- file %s\n%s" % (name, text))
            for p in ("input", "answers"):
                if p in ex.parts:
                    parts.append("--- %s\n%s" % (p, ex.get(p)))
            head = "--- tavrun output" if ex.tavrun_output else "--- output"
            parts.append("%s\n%s" % (head, out) if out else head)
            if msgs:
                parts.append("--- messages\n%s" % msgs)
            if dialogs:
                parts.append("--- dialogs\n%s" % dialogs)
            new = "EX(r'''\n%s\n''')" % "\n".join(parts)
            if new != m.group(0):
                changed += 1
            return new

        new_src = EX_BLOCK.sub(redo, src)
        if new_src != src:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(new_src)
    print("make_help.py: %d examples changed" % changed)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--refresh-examples":
        if len(sys.argv) != 3:
            sys.exit("usage: make_help.py --refresh-examples PATH-OF-TAVRUN")
        refresh_examples(os.path.abspath(sys.argv[2]))
        return 0
    files = outputs(build())
    if len(sys.argv) >= 2 and sys.argv[1] == "--check":
        return check(files)
    write(files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
