#!/usr/bin/env python3
# A new user's first session, as scripts/run.sh gives it: on a private X
# display (Xvfb) with an empty settings folder, run.sh opens the window
# program on the welcome program. Screenshots of the whole screen (kept in
# the output folder) are checked at pixels computed from the frame's
# layout: the frame at the first start's place, the program bar's Run and
# Stop buttons, the document bar's three boxes, the welcome program's
# window at the first cascade place with its coloured program text, and the
# status line. F9 runs the program into the Draft; a typed character makes
# the Draft edited, so Alt+F4 asks, and No leaves the welcome file as it
# was; the process ends with 0 and the settings file lists the program. A
# second start without a command line reopens it. Then, on a display of its
# own under a window manager (openbox, when installed), a first start
# without a command line: the frame maximised and the new program window,
# with its own icon, sized from its maximised client area; and the welcome
# program in such a frame, its Report's lines and its program text reading
# whole.
#
# Usage: newuser_session.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
import os
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
SCREEN_W, SCREEN_H = 1024, 768

# The frame's layout, from the program: the first start's place, the bars'
# heights (qProgBar::kHeight, qDocBar::kHeight), the program bar's button
# widths by group and its gap for the screen width (qProgBar::gapFor), the
# document bar's boxes on a screen wider than 800 pixels (qDocBar::layoutFor)
# and a new program window 60 pixels narrower than the client area.
FIRST_PLACE = (0, 0, 640, 480)
PROG_BAR_H, DOC_BAR_H = 25, 26
BUTTON_H = 21
GAP = (min(SCREEN_W, 800) - 735) // 7
GROUPS = [[25, 24, 24, 24, 24, 24], [25, 24, 24, 24, 24, 24], [25, 24, 24, 24]]
RUN_X = sum(sum(g) + GAP for g in GROUPS)
RUN_W = 25
PAUSE_X = RUN_X + RUN_W + 2 * 24
STOP_X = PAUSE_X + 24
DOC_BOXES = [(0, 90), (92, 170), (264, 58)]  # left, width: style, font, size
CHILD_NARROWER = 60

failures = []
started = time.monotonic()


def check(ok, what):
    if not ok:
        failures.append(what)
    print(f"{time.monotonic() - started:5.1f} s " + ("ok   " if ok else "FAIL ") + what, flush=True)
    return ok


class Shot:
    """A screenshot of the root window: its pixels as RGB bytes (taken as
    PPM; keep writes it as a PNG)."""

    def __init__(self, display, path):
        ppm = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"], check=True,
                             capture_output=True, timeout=20).stdout
        self.ppm = ppm
        # P6, width, height, maxval, then the pixels.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        self.w, self.h = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]
        self.path = path

    def keep(self):
        subprocess.run(["convert", "ppm:-", "-define", "png:compression-level=1", self.path], input=self.ppm,
                       check=True, timeout=20)
        return self

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def count(self, x0, y0, x1, y1, test):
        return sum(1 for y in range(max(0, y0), min(self.h, y1)) for x in range(max(0, x0), min(self.w, x1))
                   if test(*self.px(x, y)))


def lum(r, g, b):
    return (r * 299 + g * 587 + b * 114) // 1000


def green(r, g, b):
    return g > r + 60 and g > b + 60


def red(r, g, b):
    return r > g + 100 and r > b + 100


def title_blue(r, g, b):
    return b > r + 80 and b > 150


def keyword_blue(r, g, b):
    return b > r + 100 and b > g + 100


def title_edge(r, g, b):
    return b > r + 60 and b > g + 20


def dark(r, g, b):
    return lum(r, g, b) < 100


def layout_of(shot, frame):
    """The welcome window's title top (the anchor every other place is
    computed from), or None while the frame is not painted yet."""
    fx, fy, fw, fh = frame
    x = fx + (fw - CHILD_NARROWER) // 2
    for y in range(fy, fy + fh // 2):
        if title_edge(*shot.px(x, y)) and title_blue(*shot.px(x, y + 3)):
            return y
    return None


def bar_marks(shot, frame, title):
    """What the two bars show under the menu bar, the program window's title
    top given: the Run button's green triangle and the Stop button's red
    square, each inside its own button, and each document box's drop-down
    arrow at its right end."""
    fx, fy, fw, fh = frame
    bar = title - PROG_BAR_H - DOC_BAR_H
    top, bottom = bar + (PROG_BAR_H - BUTTON_H) // 2, bar + (PROG_BAR_H + BUTTON_H) // 2
    doc = bar + PROG_BAR_H
    background = shot.px(fx + 91, doc + DOC_BAR_H // 2)
    return {
        "run green": shot.count(RUN_X, top, RUN_X + RUN_W, bottom, green),
        "stop red": shot.count(STOP_X, top, STOP_X + 24, bottom, red),
        "stop green": shot.count(STOP_X, top, STOP_X + 24, bottom, green),
        "pause red": shot.count(PAUSE_X, top, PAUSE_X + 24, bottom, red),
        "arrows": [(left, shot.count(left + width - 18, doc + 4, left + width - 4, doc + DOC_BAR_H - 4,
                                     lambda r, g, b: lum(r, g, b) < lum(*background) - 15))
                   for left, width in DOC_BOXES],
    }


def painted_shot(display, path, frame, timeout=30):
    """A screenshot once the frame is painted: the program window's title
    there and both bars drawn above it (a loaded machine paints the bars a
    moment after the window), or None when that did not come in time."""
    def painted():
        shot = Shot(display, path)
        title = layout_of(shot, frame)
        if title is None:
            return None
        marks = bar_marks(shot, frame, title)
        bars = marks["run green"] >= 20 and marks["stop red"] >= 20 and all(a >= 4 for _, a in marks["arrows"])
        return shot if bars else None
    return wait_for("painted", painted, timeout)


def frame_checks(shot, frame, label):
    """The frame, both bars, the welcome window and the status line."""
    fx, fy, fw, fh = frame
    title = layout_of(shot, frame)
    if not check(title is not None, f"{label}: a program window's title bar is there"):
        return None
    menu_h = title - fy - PROG_BAR_H - DOC_BAR_H
    check(10 <= menu_h <= 40, f"{label}: the menu bar above the two bars ({menu_h} pixels)")
    # The root outside the frame is black; the frame is not.
    check(shot.px(fx + fw + 20, fy + 20) == (0, 0, 0), f"{label}: outside the frame the screen is empty")
    check(lum(*shot.px(fx + fw // 2, fy + fh - 40)) > 60, f"{label}: the frame's client area is painted")
    marks = bar_marks(shot, frame, title)
    check(marks["run green"] >= 20, f"{label}: program bar: Run at x {RUN_X}")
    check(marks["stop red"] >= 20, f"{label}: program bar: Stop at x {STOP_X}")
    check(marks["stop green"] == 0, f"{label}: program bar: Stop is not green")
    check(marks["pause red"] == 0, f"{label}: program bar: Pause is not red")
    for left, arrow in marks["arrows"]:
        check(arrow >= 4, f"{label}: document bar: the box at x {left} shows its arrow")
    # The welcome program's window at the first cascade place: its title
    # across the client area's width less 60 pixels (a row above its
    # text), the area beside it.
    child_w = fw - CHILD_NARROWER
    row = title + 3
    check(shot.count(fx + 30, row, fx + child_w - 80, row + 1, title_blue) == child_w - 110,
          f"{label}: the program window's title spans {child_w} pixels")
    check(not title_blue(*shot.px(fx + child_w + 10, row)), f"{label}: right of the program window the area shows")
    # The status line at the frame's bottom: its panes' frames.
    status = [y for y in range(fy + fh - 26, fy + fh)
              if shot.count(fx, y, fx + fw, y + 1, lambda r, g, b: 0x80 <= lum(r, g, b) <= 0xB8) >= fw // 2]
    check(len(status) > 0, f"{label}: the status line's panes at the bottom")
    return {"title": title, "status": status[0] if status else fy + fh - 20}


def editor_text(shot, frame, place):
    """Green comment and blue keyword pixels of the program text under the
    window's title."""
    fx, fy, fw, fh = frame
    top = place["title"] + 24
    return (shot.count(fx, top, fx + 300, top + 40, green), shot.count(fx, top, fx + 300, top + 140, keyword_blue))


def document_area(shot, frame, place):
    """The document area's columns on the row above the Report's heading:
    the rightmost run of the paper's white (30 pixels at least) in the
    program window, left of the document's scroll bar."""
    fx, fy, fw, fh = frame
    row = place["title"] + 45

    def paper(x):
        return min(shot.px(x, row)) >= 250

    x = fx + fw - CHILD_NARROWER - 8
    while x > fx:
        while x > fx and not paper(x):
            x -= 1
        right = x
        while x > fx and paper(x - 1):
            x -= 1
        if right - x >= 30:
            return x, right
        x -= 1
    return fx, fx


def draft_text(shot, frame, place):
    """Rows of text in the document area, and blue there."""
    fx, fy, fw, fh = frame
    top = place["title"] + 24
    x0, x1 = document_area(shot, frame, place)
    rows = [y for y in range(top, top + 110) if shot.count(x0, y, x1, y + 1, dark) >= 3]
    bands = sum(1 for i, y in enumerate(rows) if i == 0 or rows[i - 1] != y - 1)
    return bands, shot.count(x0, top, x1, top + 110, keyword_blue)


def wait_for(what, predicate, timeout):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.2)


def xdo(display, *args):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display}, capture_output=True,
                          text=True, timeout=20)


def visible(display, name):
    out = xdo(display, "search", "--onlyvisible", "--name", name).stdout.split()
    return out[0] if out else None


def geometry(display, window):
    values = {}
    for line in xdo(display, "getwindowgeometry", "--shell", window).stdout.splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.lstrip("-").isdigit() else value
    return values.get("X", -1), values.get("Y", -1), values.get("WIDTH", 0), values.get("HEIGHT", 0)


def start_xvfb():
    """A private display: numbers from one derived from the process id; a
    number another server holds is passed by (Xvfb then fails at once)."""
    base = 300 + os.getpid() % 500
    for n in range(base, base + 40):
        r, w = os.pipe()
        proc = subprocess.Popen(["Xvfb", f":{n}", "-displayfd", str(w), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                                 "-br", "-noreset", "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as ready:
            number = ready.readline().strip()  # written once the server accepts clients
        if number:
            return proc, f":{number}"
        proc.wait(timeout=10)
    return None, None


def stop_xvfb(xvfb):
    xvfb.send_signal(signal.SIGTERM)
    try:
        xvfb.wait(timeout=10)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()


def close_with_alt_f4(display, proc, frame_window, label):
    """Alt+F4 on the frame, No to every question; the exit code."""
    xdo(display, "windowfocus", "--sync", frame_window)
    xdo(display, "key", "alt+F4")
    answered = 0
    end = time.monotonic() + 25
    while proc.poll() is None and time.monotonic() < end:
        box = visible(display, "^Exit$")
        if box and answered < 4:
            # The question's focus starts on Yes: Tab goes to No.
            xdo(display, "windowfocus", "--sync", box)
            xdo(display, "key", "Tab", "space")
            answered += 1
            wait_for("the question gone", lambda: visible(display, "^Exit$") != box, 5)
        time.sleep(0.2)
    try:
        return proc.wait(timeout=5), answered
    except subprocess.TimeoutExpired:
        check(False, f"{label}: the program ends after Alt+F4")
        return None, answered


def programs_section(ini):
    lines = open(ini, encoding="latin-1").read().splitlines() if os.path.exists(ini) else []
    if "[programs]" not in lines:
        return None
    out = []
    for line in lines[lines.index("[programs]") + 1:]:
        if line.startswith("["):
            break
        out.append(line)
    return out


def new_home(out, name, display):
    """An empty home folder of a new user and the environment that points
    the program's settings, data and cache there, on the display."""
    work = os.path.join(out, name)
    shutil.rmtree(work, ignore_errors=True)
    for d in ("config", "data", "cache"):
        os.makedirs(os.path.join(work, d))
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": work,
                "XDG_CONFIG_HOME": os.path.join(work, "config"), "XDG_DATA_HOME": os.path.join(work, "data"),
                "XDG_CACHE_HOME": os.path.join(work, "cache")})
    return work, env


def stop_all(procs):
    """The processes a session started that still run, last started first."""
    for p in reversed(procs):
        if p.poll() is None:
            p.kill()
            p.wait()


def start_managed(build, env, work, display, args, label, procs):
    """The window manager (openbox) on the display, then the program with
    `args`; the program, its frame window and the frame's geometry once the
    manager maximised it, or None when no frame opened."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    procs.append(wm)
    time.sleep(1)
    proc = subprocess.Popen([os.path.join(build, "apps", "tavoret"), *args], env=env, cwd=work)
    procs.append(proc)
    window = wait_for("the frame", lambda: visible(display, "^Tavoret Pro$"), 40)
    if not check(window is not None, f"{label}: the frame opens"):
        return None
    frame = wait_for("maximised", lambda: (lambda g: g if g[2] == SCREEN_W else None)(geometry(display, window)),
                     10) or geometry(display, window)
    check(frame[2] == SCREEN_W, f"{label}: the window manager maximised the frame ({frame})")
    return proc, window, frame


def end_unchanged_with_alt_f4(display, proc, window, label):
    """Alt+F4 on the frame of a program with nothing to save: it ends with 0."""
    xdo(display, "windowfocus", "--sync", window)
    xdo(display, "key", "alt+F4")
    code = wait_for("the end", lambda: proc.poll() is not None, 20)
    check(code and proc.returncode == 0, f"{label}: Alt+F4 ends the program with 0 ({proc.returncode})")


def session(source, build, out, display):
    work, env = new_home(out, "home", display)
    env.update({"TAV_RUN_BUILD": build, "TAV_RUN_PREBUILT": "1"})
    ini = os.path.join(work, "config", "Tavoret", "Tavoret.ini")
    welcome = os.path.join(build, "apps", "Samples", "welcome.tav")
    welcome_bytes = open(welcome, "rb").read()
    procs = []
    try:
        # ---- first start: bash scripts/run.sh
        proc = subprocess.Popen(["bash", os.path.join(source, "scripts", "run.sh")], env=env, cwd=work)
        procs.append(proc)
        window = wait_for("the frame", lambda: visible(display, "^Tavoret Pro$"), 40)
        if not check(window is not None, "first start: a real window \"Tavoret Pro\" opens"):
            return
        frame = geometry(display, window)
        # The first place is the whole frame, title bar and borders included:
        # the client area is that less what the frame's decoration takes.
        x0, y0, w0, h0 = FIRST_PLACE
        check(frame[:2] == (x0, y0) and w0 - 16 <= frame[2] <= w0 and h0 - 60 <= frame[3] <= h0 - 24,
              f"first start: the frame on the default place {FIRST_PLACE}, its client inside it ({frame})")
        shot_path = os.path.join(out, "1-first-start.png")
        shot = painted_shot(display, shot_path, frame)
        if not check(shot is not None, "first start: the frame is painted"):
            shot = Shot(display, shot_path)
        shot.keep()
        place = frame_checks(shot, frame, "first start")
        if place is None:
            return
        comments, keywords = editor_text(shot, frame, place)
        check(comments >= 20 and keywords >= 20,
              f"first start: the welcome program's text (comment green {comments}, keywords blue {keywords})")
        check(shot.count(frame[0] + 2, place["status"] + 2, frame[0] + 100, frame[1] + frame[3], dark) == 0,
              "first start: the status line's message pane is empty")
        # The welcome text says where the documents are, and they are there:
        # the Report beside the program text (its heading right of the
        # editor's scroll bar), the Draft behind a tab of that same place.
        comments = [line for line in open(os.path.join(source, "examples", "welcome", "welcome.tvm"))
                    if line.startswith("``")]
        said = " ".join(" ".join(line[2:].split()) for line in comments)
        check("the report, the document to the right of this text" in said.lower() and
              "above" not in said and "below the program" not in said and "document below" not in said,
              f"first start: the welcome comments place the Report right of the text ({said!r})")
        child_w = frame[2] - CHILD_NARROWER
        # The heading's text, wholly inside the document area: dark pixels
        # in its rows, none in the area's last columns (where a cut word
        # would run out), and as wide as a heading is. The Report is laid
        # out after the frame first shows: a few more looks.
        band = (place["title"] + 45, place["title"] + 70)

        def heading(s):
            left, right = document_area(s, frame, place)
            columns = [x for x in range(left, right + 1) if s.count(x, band[0], x + 1, band[1], dark) > 0]
            width = columns[-1] - columns[0] + 1 if columns else 0
            cut = s.count(right - 3, band[0], right + 1, band[1], dark)
            return left, right, columns, width, cut

        def readable():
            found = heading(Shot(display, os.path.join(out, "1-first-start-report.png")))
            left, right, columns, width, cut = found
            return found if columns and width >= 100 and cut == 0 and columns[0] > left else None

        found = wait_for("the Report's heading", readable, 20) or heading(shot)
        left, right, columns, width, cut = found
        check(len(columns) > 0 and width >= 100 and cut == 0 and columns[0] > left,
              f"first start: the Report's heading wholly inside the document area right of the program text "
              f"(area {left}..{right}, heading {width} pixels wide, {cut} dark pixels at the area's edge)")

        # ---- F9 runs the program into the Draft
        xdo(display, "mousemove", str(frame[0] + frame[2] // 2), str(frame[1] + frame[3] // 2))
        xdo(display, "windowfocus", "--sync", window)
        xdo(display, "key", "F9")
        run_path = os.path.join(out, "2-after-F9.png")

        def ran():
            s = Shot(display, run_path)
            bands, blue = draft_text(s, frame, place)
            return s if bands >= 4 and blue == 0 else None

        shot = (wait_for("the Draft", ran, 30) or Shot(display, run_path)).keep()
        bands, blue = draft_text(shot, frame, place)
        check(bands >= 4 and blue == 0, f"F9: the Draft shows the program's output ({bands} lines of text)")
        check(shot.count(frame[0] + 2, place["status"] + 2, frame[0] + 100, frame[1] + frame[3], dark) > 0,
              "F9: the status line names the Draft")

        # ---- Ctrl+W checks the word at the caret: a misspelled one brings
        # up the "Word Spelling" box (the key must reach the frame's command,
        # not a program window's own Close entry, which X11 also binds it to)
        xdo(display, "key", "ctrl+End", "Return")
        xdo(display, "type", "recieve")
        xdo(display, "key", "ctrl+w")
        speller = wait_for("the speller", lambda: visible(display, "^Word Spelling$"), 15)
        check(speller is not None, "Ctrl+W: the Word Spelling box questions \"recieve\"")
        if speller is not None:
            xdo(display, "windowfocus", "--sync", speller)
            xdo(display, "key", "Escape")
            wait_for("the speller closed", lambda: visible(display, "^Word Spelling$") is None, 15)
        xdo(display, "windowfocus", "--sync", window)

        # ---- an edit of the Draft, then Alt+F4 and No
        # (The server hands the keys over in order: the character is typed
        # before Alt+F4 arrives.)
        xdo(display, "type", "x")
        code, answered = close_with_alt_f4(display, proc, window, "first start")
        check(code == 0, f"first start: Alt+F4 ends the program with 0 ({code})")
        check(answered >= 1, "first start: the edited Draft asked before closing (answered No)")
        check(open(welcome, "rb").read() == welcome_bytes, "first start: No left the welcome file as it was")
        programs = programs_section(ini)
        check(programs == [welcome], f"first start: \"[programs]\" holds the welcome program ({programs})")

        # ---- second start, no command line: the program comes back
        proc = subprocess.Popen([os.path.join(build, "apps", "tavoret")], env=env, cwd=work)
        procs.append(proc)
        window = wait_for("the frame", lambda: visible(display, "^Tavoret Pro$"), 40)
        if not check(window is not None, "second start: the frame opens"):
            return
        frame = geometry(display, window)
        shot_path = os.path.join(out, "3-second-start.png")
        shot = painted_shot(display, shot_path, frame)
        shot = (shot or Shot(display, shot_path)).keep()
        place = frame_checks(shot, frame, "second start")
        if place is not None:
            comments, keywords = editor_text(shot, frame, place)
            check(comments >= 20 and keywords >= 20, "second start: the welcome program is open again")
        code, answered = close_with_alt_f4(display, proc, window, "second start")
        check(code == 0, f"second start: Alt+F4 ends the program with 0 ({code})")
        check(programs_section(ini) == [welcome], "second start: \"[programs]\" still holds the welcome program")
    finally:
        stop_all(procs)


def managed_session(build, out, display):
    """A first start under a window manager (openbox), which maximises the
    frame a moment after it asks: the new program window is still sized
    from the maximised frame's client area, 60 pixels narrower."""
    work, env = new_home(out, "home-managed", display)
    procs = []
    try:
        opened = start_managed(build, env, work, display, [], "managed", procs)
        if opened is None:
            return
        proc, window, frame = opened
        shot_path = os.path.join(out, "4-managed-first-start.png")
        shot = wait_for("painted", lambda: (lambda s: s if layout_of(s, frame) else None)(Shot(display, shot_path)), 30)
        shot = (shot or Shot(display, shot_path)).keep()
        title = layout_of(shot, frame)
        if not check(title is not None, "managed: a program window's title bar is there"):
            return
        child_w = frame[2] - CHILD_NARROWER
        row = title + 3
        spans = shot.count(frame[0] + 30, row, frame[0] + child_w - 80, row + 1, title_blue)
        check(spans == child_w - 110, f"managed: the new program window's title spans {child_w} pixels")
        check(not title_blue(*shot.px(frame[0] + child_w + 10, row)),
              "managed: right of the new program window the area shows")
        # Its own icon at the title's left end, not the toolkit's green logo.
        logo = shot.count(frame[0], title, frame[0] + 24, title + 20, green)
        check(logo == 0, f"managed: the program window shows its own icon ({logo} green pixels of a logo)")
        end_unchanged_with_alt_f4(display, proc, window, "managed")
    finally:
        stop_all(procs)


def managed_welcome(build, out, display):
    """The welcome program opened in a frame the window manager maximised on
    the 1024 x 768 screen, as scripts/run.sh opens it: every line of its
    Report reads whole in the document area beside the program text - ink
    in the Report's rows, none in the area's last columns, where a line
    running past the pane's edge would be cut - and so does every line of
    the program text left of it."""
    work, env = new_home(out, "home-welcome", display)
    welcome = os.path.join(build, "apps", "Samples", "welcome.tav")
    procs = []
    try:
        opened = start_managed(build, env, work, display, [welcome], "welcome", procs)
        if opened is None:
            return
        proc, window, frame = opened
        shot_path = os.path.join(out, "5-managed-welcome.png")

        def report_lines(s):
            place = {"title": layout_of(s, frame)}
            if place["title"] is None:
                return None
            left, right = document_area(s, frame, place)
            # From the row above the heading: the paper's top edge is higher.
            top = place["title"] + 45
            rows = [y for y in range(top, top + 300) if s.count(left + 1, y, right - 3, y + 1, dark) > 0]
            bands = sum(1 for i, y in enumerate(rows) if i == 0 or rows[i - 1] != y - 1)
            cut = s.count(right - 3, top, right + 1, top + 300, dark)
            return place, left, right, bands, cut

        # The Report is laid out after the frame first shows: a few looks.
        found = wait_for("the Report's lines", lambda: (lambda r: r if r and r[3] >= 8 else None)(
            report_lines(Shot(display, shot_path))), 30)
        shot = Shot(display, shot_path).keep()
        found = found or report_lines(shot)
        if not check(found is not None, "welcome: the welcome program's window is there"):
            return
        place, left, right, bands, cut = found
        check(bands >= 8 and cut == 0,
              f"welcome: the Report's lines read whole in the document area {left}..{right} "
              f"({bands} lines of text, {cut} dark pixels in its last four columns)")
        # The program text: its rows right of the editor's text, up to the
        # splitter left of the document area, hold no cut-off ink either.
        top = place["title"] + 24
        editor_right = left - 30
        check(shot.count(editor_right - 4, top, editor_right, top + 110, dark) == 0,
              f"welcome: the program text's lines read whole left of x {editor_right}")
        end_unchanged_with_alt_f4(display, proc, window, "welcome")
    finally:
        stop_all(procs)


def main():
    if len(sys.argv) != 4:
        print(__doc__ or "usage: newuser_session.py SOURCE_DIR BUILD_DIR OUTPUT_DIR")
        return 2
    source, build, out = (os.path.abspath(a) for a in sys.argv[1:])
    missing = [t for t in ("Xvfb", "xdotool", "import", "convert") if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        return SKIP
    os.makedirs(out, exist_ok=True)
    xvfb, display = start_xvfb()
    if not xvfb:
        print("skipped: Xvfb did not start")
        return SKIP
    try:
        session(source, build, out, display)
    finally:
        stop_xvfb(xvfb)
    if shutil.which("openbox"):
        # Each on a display of its own.
        for managed in (managed_session, managed_welcome):
            xvfb, display = start_xvfb()
            if xvfb:
                try:
                    managed(build, out, display)
                finally:
                    stop_xvfb(xvfb)
    else:
        print("no window manager (openbox): the managed first start is not tried")
    print(f"screenshots in {out}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
