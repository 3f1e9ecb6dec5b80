#!/usr/bin/python3
# Writes the font fixtures of the equation display tests from the font files
# themselves: for the faces equations draw with (the document's fonts 0 and 2,
# Times New Roman and Symbol, drawn as Liberation Serif and Standard Symbols
# PS), at the pixel sizes of script levels 0-2 for 10 and 12 pt at zoom 1 on
# the 600-dpi device and at zoom 2 at 96 dpi: ascent, descent and internal
# leading (Windows metrics) and the advances of the 256 bytes, all scaled
# from the design units and rounded, unhinted.
#
# With "ink", the big-symbol table instead: the ink boxes of the seven
# reference glyphs at each level (font 2 at 150 per cent: 213, 229, 242;
# font 2 at 100 per cent: 162; font 0 at 100 per cent: 136, 152, 183) and the
# math axis from the minus sign, rendered by FreeType one bit per pixel and
# unhinted: left is the first ink column, right one past the last, top the
# first ink row and bottom the last, relative to the origin on the baseline.
#
# With "layout", the layout of fixture equations of one slot level (rows of
# letters, Greek letters, digits, operators, with offsets, Text mode, bold
# and automatic spacing on and off, and the Rows template's stacking and
# alignment): each group's box and baseline and each drawn string's place,
# computed here from the same design metrics by the layout rules - a second
# reading of them, independent of the C++ code.
#
# Run once with python3-fonttools and python3-freetype installed; the
# outputs are committed and the tests read them without Python:
#   /usr/bin/python3 tests/equations_display/data/gen_eq_fonts.py > tests/equations_display/data/fontmetrics.txt
#   /usr/bin/python3 tests/equations_display/data/gen_eq_fonts.py ink > tests/equations_display/data/symboltable.txt
#   /usr/bin/python3 tests/equations_display/data/gen_eq_fonts.py layout > tests/equations_display/data/layouts.txt
#   /usr/bin/python3 tests/equations_display/data/gen_eq_fonts.py templates > tests/equations_display/data/templates.txt
# With "templates", the template kinds of codes 2-30 laid out and painted
# (gen_eq_templates.py).
import math
import sys

from fontTools.ttLib import TTFont

FACES = [
    # (document face, file, symbol encoding)
    ("Times New Roman", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", False),
    ("Times New Roman italic", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", False),
    ("Symbol", "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf", True),
]

MM_PER_POINT = 0.35277777777777775
LEVEL_FACTORS = [100, 58, 42]
SETTINGS = [(10, 1, 600), (12, 1, 600), (10, 2, 96), (12, 2, 96)]  # points, zoom, dpi


def rnd(v):
    """Half away from zero, as the toolkit rounds."""
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def pixel_size(level, points, zoom, dpi):
    product = LEVEL_FACTORS[level] * 100 * zoom * points
    return (math.floor(product * MM_PER_POINT * (dpi / 25.4) + 0.5) + 5000) // 10000


def byte_char(b, symbol):
    if b < 32:
        return 32
    if symbol:
        return b
    try:
        return ord(bytes([b]).decode("cp1252"))
    except UnicodeDecodeError:
        return b  # the five bytes 1252 leaves undefined stand for themselves


def design(path, symbol):
    font = TTFont(path)
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    order = font.getGlyphOrder()
    advances = []
    for b in range(256):
        name = cmap.get(byte_char(b, symbol), order[0])
        advances.append(hmtx[name][0])
    os2 = font["OS/2"]
    return font["head"].unitsPerEm, os2.usWinAscent, os2.usWinDescent, advances


REFERENCE = [(213, 2, 150), (229, 2, 150), (242, 2, 150), (136, 0, 100), (152, 0, 100), (183, 0, 100),
             (162, 2, 100)]
FONT_FILES = {0: FACES[0][1], 2: FACES[2][1]}
INK_SETTINGS = [(12, 1, 600), (10, 1, 600), (12, 2, 96)]


def scaled_size(level, percent, points, zoom, dpi):
    product = LEVEL_FACTORS[level] * percent * zoom * points
    return (math.floor(product * MM_PER_POINT * (dpi / 25.4) + 0.5) + 5000) // 10000


def ink_box(face, font_number, byte, pixels):
    """(left, top, right, bottom) of the glyph's ink, unhinted, one bit per pixel."""
    import freetype

    face.set_pixel_sizes(0, pixels)
    code = byte if font_number == 2 else byte_char(byte, False)
    face.load_char(code, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_TARGET_MONO)
    g = face.glyph
    bm = g.bitmap
    rows = []
    for y in range(bm.rows):
        row = bm.buffer[y * bm.pitch:(y + 1) * bm.pitch]
        rows.append([(row[x // 8] >> (7 - x % 8)) & 1 for x in range(bm.width)])
    ink_rows = [y for y, r in enumerate(rows) if any(r)]
    ink_cols = [x for x in range(bm.width) if any(r[x] for r in rows)]
    if not ink_rows:
        return None
    return (g.bitmap_left + ink_cols[0], ink_rows[0] - g.bitmap_top, g.bitmap_left + ink_cols[-1] + 1,
            ink_rows[-1] - g.bitmap_top)


def main_ink():
    import freetype

    faces = {n: freetype.Face(path) for n, path in FONT_FILES.items()}
    out = sys.stdout
    out.write("# points zoom dpi level | axis | 7 boxes: left top right bottom (213 229 242 136 152 183 162)\n")
    for points, zoom, dpi in INK_SETTINGS:
        for level in range(3):
            boxes = []
            for byte, number, percent in REFERENCE:
                box = ink_box(faces[number], number, byte, scaled_size(level, percent, points, zoom, dpi))
                boxes.append(" ".join(str(v) for v in box))
            minus = ink_box(faces[2], 2, ord("-"), scaled_size(level, 100, points, zoom, dpi))
            axis = minus[3] - (minus[3] - minus[1]) // 2
            out.write(f"{points} {zoom} {dpi} {level}|{axis}|{' | '.join(boxes)}\n")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "ink":
        main_ink()
        return
    if len(sys.argv) > 1 and sys.argv[1] == "templates":
        import gen_eq_templates
        gen_eq_templates.main_templates(design, FACES)
        return
    if len(sys.argv) > 1 and sys.argv[1] == "layout":
        import gen_eq_layouts
        gen_eq_layouts.main_layout(design, FACES, scaled_size, rnd)
        return
    out = sys.stdout
    out.write("# face | points zoom dpi level | pixels ascent descent internalLeading | 256 advances\n")
    for face, path, symbol in FACES:
        upm, win_ascent, win_descent, advances = design(path, symbol)
        for points, zoom, dpi in SETTINGS:
            for level in range(3):
                px = pixel_size(level, points, zoom, dpi)
                scale = px / upm
                ascent = rnd(win_ascent * scale)
                descent = rnd(win_descent * scale)
                leading = max(0, ascent + descent - px)
                adv = " ".join(str(rnd(a * scale)) for a in advances)
                out.write(f"{face}|{points} {zoom} {dpi} {level}|{px} {ascent} {descent} {leading}|{adv}\n")


if __name__ == "__main__":
    main()
