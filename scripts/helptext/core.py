"""The building blocks of Tavoret's help: pages made of sections, entries of
the language reference and examples, with a small text markup, rendered to
the HTML pages and the index "tavoret.hlp" (ui/qhelpindex.h reads it).

Markup of the texts (everything else is plain text, escaped):
    `code`            code in the program's font
    **words**         bold
    {bq}              a back-quote that begins no code (the comment sign)
    [[WORD]]          a link to the entry of a keyword or operator
    [[target|text]]   a link to "page.html#anchor" (or "#anchor" on the page)
    a blank line      a new paragraph
    lines "- ..."     a list
    lines "| a | b"   a table row (the first row of a table is its header)

Examples are texts of sections, each section starting with a line
"--- name": the program first (no marker), then optionally "module NAME"
(a module of the program's module list, in order; `tavrun` is given it
after the main module), "file NAME" (a file the program finds in its
folder), "input" (the program's Input
text), "answers" (what the dialogs are answered, one a line, as
`tavrun --answers` takes them), and what a run shows: "output" (the
Draft; "tavrun output" where what tavrun writes differs from what the
window's Draft shows), "messages" (lines of the message pane) and "dialogs" (tavrun's
account of the dialogs it answered). Block marks are drawn as the program
editor draws them: two characters per block level, a blank (or ` for a
disabled block) and one of the brackets below."""

import html
import re

# The bracket characters of block marks, as the program editor draws them,
# and the mark codes they stand for (the second character of a column).
BLOCK_BRACKETS = {"\u250c": 20, "\u2502": 18, "\u2514": 21, "[": 19}
BLOCK_STATES = {" ": 16, "`": 17}


def esc(s):
    return html.escape(s, quote=True)


class Example:
    SECTIONS = ("input", "answers", "output", "messages", "dialogs")

    def __init__(self, text):
        self.program = None
        self.modules = []  # (name, text): the program's modules, in list order
        self.files = []  # (name, text)
        self.parts = {}
        # The output is what tavrun writes, which the window's Draft does not
        # show as it stands.
        self.tavrun_output = False
        lines = text.strip("\n").split("\n")
        name, body = "program", []

        def close():
            t = "\n".join(body).rstrip("\n")
            if name == "program":
                self.program = t
            elif name.startswith("module "):
                self.modules.append((name[7:].strip(), t))
            elif name.startswith("file "):
                self.files.append((name[5:].strip(), t))
            elif name == "tavrun output":
                self.parts["output"] = t
                self.tavrun_output = True
            elif name in self.SECTIONS:
                self.parts[name] = t
            else:
                raise ValueError("example section %r" % name)

        for line in lines:
            if line.startswith("--- "):
                close()
                name, body = line[4:].strip(), []
            else:
                body.append(line)
        close()
        if not self.program:
            raise ValueError("example without a program")

    def get(self, part):
        return self.parts.get(part, "")


def EX(text):
    return Example(text)


class Entry:
    """One entry of the language reference: its words (keywords or operator
    spellings; the first is the heading), the forms it is written in, what
    it does (argument kinds included), its errors and its examples."""

    def __init__(self, words, syntax, text, errors=None, examples=(), anchors=None, title=None,
                 index=True):
        self.words = tuple(words)
        self.syntax = [syntax] if isinstance(syntax, str) else list(syntax)
        self.text = text
        self.errors = errors
        self.examples = [examples] if isinstance(examples, Example) else list(examples)
        # Anchor names: the words themselves unless given (operators).
        self.anchors = list(anchors) if anchors else list(self.words)
        self.title = title or ", ".join(self.words)
        self.index = index


def E(words, syntax, text, errors=None, ex=(), **kw):
    if isinstance(words, str):
        words = words.split()
    return Entry(words, syntax, text, errors, ex, **kw)


class Page:
    def __init__(self, name, title, intro=None):
        self.name = name
        self.title = title
        self.blocks = []    # ("h2", anchor, title) | ("text", markup) | ("entry", Entry) | ("example", Example) | ("raw", html)
        self.extra_keywords = []  # (word, anchor)
        self.topics = []    # (number, anchor)
        if intro:
            self.text(intro)

    def section(self, anchor, title, text=None, keywords=()):
        self.blocks.append(("h2", anchor, title))
        if text:
            self.text(text)
        for w in keywords:
            self.extra_keywords.append((w, anchor))
        return self

    def text(self, markup):
        self.blocks.append(("text", markup))
        return self

    def entry(self, e):
        self.blocks.append(("entry", e))
        return self

    def entries(self, es):
        for e in es:
            self.entry(e)
        return self

    def example(self, ex, caption=None):
        self.blocks.append(("example", ex, caption))
        return self

    def raw(self, h):
        self.blocks.append(("raw", h))
        return self

    def keyword(self, word, anchor):
        self.extra_keywords.append((word, anchor))
        return self

    def topic(self, number, anchor):
        self.topics.append((number, anchor))
        return self

    def sections(self):
        return [(b[1], b[2]) for b in self.blocks if b[0] == "h2"]


class Help:
    """All pages; renders them once every page is known, so that links to
    keywords resolve wherever the keyword's entry lies."""

    def __init__(self):
        self.pages = []
        self.targets = {}  # word (upper case for keywords) -> "page.html#anchor"

    def add(self, page):
        self.pages.append(page)
        return page

    def collect(self):
        for pg in self.pages:
            for b in pg.blocks:
                if b[0] == "entry":
                    e = b[1]
                    for w, a in zip(e.words, e.anchors + [e.anchors[0]] * len(e.words)):
                        key = w.upper()
                        if key in self.targets:
                            raise ValueError("word %s has two entries" % w)
                        self.targets[key] = "%s#%s" % (pg.name, a)

    # ---------------------------------------------------------------- markup
    def link_word(self, word, page):
        t = self.targets.get(word.upper())
        if t is None:
            raise ValueError("%s: no entry for [[%s]]" % (page.name, word))
        if t.startswith(page.name + "#"):
            t = t[len(page.name):]
        return '<a href="%s">%s</a>' % (esc(t), esc(word))

    def inline(self, s, page):
        out = []
        pos = 0
        pattern = re.compile(r"`([^`]+)`|\*\*(.+?)\*\*|\[\[([^\]|]+)(?:\|([^\]]+))?\]\]")
        for m in pattern.finditer(s):
            out.append(esc(s[pos:m.start()]))
            if m.group(1) is not None:
                out.append("<code>%s</code>" % esc(m.group(1)))
            elif m.group(2) is not None:
                out.append("<b>%s</b>" % self.inline(m.group(2), page))
            elif m.group(4) is None:
                out.append(self.link_word(m.group(3), page))
            else:
                target = m.group(3)
                out.append('<a href="%s">%s</a>' % (esc(target), self.inline(m.group(4), page)))
            pos = m.end()
        out.append(esc(s[pos:]))
        return "".join(out).replace("{bq}", "&#96;")

    def markup(self, text, page, cls=None):
        text = text.strip("\n")
        paras = re.split(r"\n\s*\n", text)
        out = []
        attr = ' class="%s"' % cls if cls else ""
        for p in paras:
            lines = [ln.rstrip() for ln in p.split("\n")]
            if all(ln.startswith("- ") or ln.startswith("  ") for ln in lines) and lines[0].startswith("- "):
                items = []
                for ln in lines:
                    if ln.startswith("- "):
                        items.append(ln[2:])
                    else:
                        items[-1] += " " + ln.strip()
                out.append("<ul>%s</ul>" % "".join("<li>%s</li>" % self.inline(i, page) for i in items))
            elif all(ln.startswith("| ") for ln in lines):
                rows = []
                for i, ln in enumerate(lines):
                    cells = [c.strip() for c in ln[2:].split(" | ")]
                    tag = "th" if i == 0 else "td"
                    rows.append("<tr>%s</tr>" % "".join("<%s>%s</%s>" % (tag, self.inline(c, page), tag)
                                                       for c in cells))
                out.append('<table border="1" cellspacing="0" cellpadding="3">%s</table>' % "".join(rows))
            else:
                out.append("<p%s>%s</p>" % (attr, self.inline(" ".join(ln.strip() for ln in lines), page)))
        return "\n".join(out)

    # ---------------------------------------------------------------- blocks
    def render_example(self, ex, page, caption=None):
        h = ['<div class="example">']
        h.append('<p class="exhead">%s</p>' % esc(caption or "Example:"))
        h.append('<pre class="program">%s</pre>' % esc(ex.program))
        for name, text in ex.modules:
            h.append('<p class="exhead">The module <code>%s</code> of the program\'s module list holds:</p>'
                     % esc(name))
            h.append('<pre class="module">%s</pre>' % esc(text))
        for name, text in ex.files:
            h.append('<p class="exhead">The file <code>%s</code> in the program\'s folder holds:</p>' % esc(name))
            h.append('<pre class="file">%s</pre>' % esc(text))
        if "input" in ex.parts:
            h.append('<p class="exhead">The program\'s Input text:</p>')
            h.append('<pre class="input">%s</pre>' % esc(ex.get("input")))
        if "answers" in ex.parts:
            h.append('<p class="exhead">The dialogs are answered (as <code>tavrun --answers</code> takes '
                     'the answers, one a line):</p>')
            h.append('<pre class="answers">%s</pre>' % esc(ex.get("answers")))
        out = ex.get("output")
        if ex.tavrun_output:
            h.append('<p class="exhead">What <code>tavrun</code> writes on its standard output:</p>')
        elif any(ln.startswith(("[graph ", "[table ")) for ln in out.split("\n")):
            h.append('<p class="exhead">The Draft, as <code>tavrun</code> writes it (the window\'s Draft draws '
                     'each graph and table where tavrun writes its line):</p>')
        elif out:
            h.append('<p class="exhead">The Draft shows:</p>')
        else:
            h.append('<p class="exhead">The Draft stays empty.</p>')
        h.append('<pre class="output">%s</pre>' % esc(out))
        if ex.get("messages"):
            h.append('<p class="exhead">The message pane shows:</p>')
            h.append('<pre class="messages">%s</pre>' % esc(ex.get("messages")))
        if ex.get("dialogs"):
            h.append('<p class="exhead">The dialogs, as <code>tavrun</code> reports them on its error '
                     'output:</p>')
            h.append('<pre class="dialogs">%s</pre>' % esc(ex.get("dialogs")))
        h.append("</div>")
        return "\n".join(h)

    def render_entry(self, e, page):
        marks = "".join('<a name="%s"></a>' % esc(a) for a in dict.fromkeys(e.anchors))
        h = ['<h3 class="entry">%s%s</h3>' % (marks, esc(e.title))]
        for s in e.syntax:
            # Runs of blanks separate forms and indent block lines: kept as
            # the page would otherwise fold them into one.
            shown = re.sub(r" {2,}", lambda m: "&nbsp;" * len(m.group()), esc(s))
            h.append('<p class="syntax">%s</p>' % shown)
        h.append(self.markup(e.text, page))
        if e.errors:
            h.append(self.markup("**Errors.** " + e.errors.lstrip(), page))
        for ex in e.examples:
            h.append(self.render_example(ex, page))
        return "\n".join(h)

    def render(self, page, style):
        body = ['<h1><a name="top"></a>%s</h1>' % esc(page.title)]
        for b in page.blocks:
            if b[0] == "h2":
                body.append('<h2><a name="%s"></a>%s</h2>' % (esc(b[1]), esc(b[2])))
            elif b[0] == "text":
                body.append(self.markup(b[1], page))
            elif b[0] == "entry":
                body.append(self.render_entry(b[1], page))
            elif b[0] == "example":
                body.append(self.render_example(b[1], page, b[2]))
            elif b[0] == "raw":
                body.append(b[1])
        text = ('<html><head><meta charset="utf-8"><title>%s</title><style>%s</style></head><body>\n'
                % (esc(page.title), style))
        text += "\n".join(body)
        text += '\n<p class="see"><a href="index.html">Contents</a></p>\n</body></html>\n'
        return text
