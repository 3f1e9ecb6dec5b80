// Reading, checking and writing equation records (see qequationrecord.h).
#include "equations/qequationrecord.h"

#include <cstring>

#include "equations/qeqcharkind.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qeqwriter.h"
#include "foundation/qeditstr.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {

// The settings after the runs: baseSize, lineSpacing, zoom, eqFlags,
// maxNameLength, standardFont, greekFont.
constexpr int kSettingsBytes = 2 + 2 + 1 + 1 + 1 + 2 + 2;

int16_t int16At(const unsigned char* p) { return int16_t(p[0] | (p[1] << 8)); }

// Slot counts of the templates open while the text is checked: what the
// head asks for (-1: at least one) and how many slot groups came so far.
struct OpenTemplate {
    int32_t expected;
    int32_t seen;
};

// One walk over the layers. Slot levels and template levels alternate, so
// the depth tells which one is open: even depths are slots (depth 0 the
// content being checked), odd depths templates. With wholeEquation the
// content must be exactly one Rows group from 0 to n - 1.
bool checkLayers(const unsigned char* chars, const unsigned char* kinds, int n, bool wholeEquation) {
    if (n < 0 || (n > 0 && (!chars || !kinds))) return false;
    if (wholeEquation && (n < EQ_MIN_TEXT_LENGTH || kinds[1] != unsigned(EQK_HEAD_FIRST) + EQT_ROWS)) return false;
    // Every template opened takes at least two positions.
    auto* open = static_cast<OpenTemplate*>(qAlloc(sizeof(OpenTemplate) * std::size_t(n / 2 + 1)));
    if (!open) return false;
    int depth = 0;
    bool ok = true;
    for (int p = 0; p < n && ok;) {
        const unsigned kind = kinds[p];
        const unsigned ch = chars[p];
        if (wholeEquation && depth == 0 && p > 0) {
            ok = false;  // something after the root's closing mark
        } else if (depth % 2 == 1) {
            // Inside a template, after its head: slot groups, then the close.
            OpenTemplate& t = open[depth / 2];
            if (kind == EQK_OPEN && ch == EQK_OPEN) {
                ++t.seen;
                ++depth;
                ++p;
            } else if (kind == EQK_CLOSE && ch == EQK_CLOSE) {
                ok = t.expected < 0 ? t.seen >= 1 : t.seen == t.expected;
                --depth;
                ++p;
            } else {
                ok = false;
            }
        } else if (kind == EQK_CLOSE) {
            ok = ch == EQK_CLOSE && depth > 0;
            --depth;
            ++p;
        } else if (kind == EQK_OPEN) {
            // A group inside a slot is a template: its head comes next.
            if (ch != EQK_OPEN || p + 1 >= n || (wholeEquation && depth == 0 && p != 0)) {
                ok = false;
                break;
            }
            const unsigned head = kinds[p + 1];
            const unsigned variant = chars[p + 1];
            if (head < EQK_HEAD_FIRST + 1 || head >= EQK_HEAD_FIRST + EQT_COUNT || variant == EQK_OPEN ||
                variant == EQK_CLOSE) {
                ok = false;
                break;
            }
            const int code = int(head) - EQK_HEAD_FIRST;
            const int slots = qEqTemplateInfoOf(code).slotCount;
            OpenTemplate t{slots > 0 ? slots : -1, 0};
            if (code >= EQT_MULTI_INT && code <= EQT_CONT_SUB_INT) {
                const int signs = int8_t(variant);
                if (signs < 1 || signs > EQ_MAX_INTEGRAL_SIGNS) {
                    ok = false;
                    break;
                }
            }
            p += 2;
            if (slots < 0) {
                // The arrays: rows and columns in two parameter bytes.
                if (p + 1 >= n || kinds[p] != EQK_PARAM || kinds[p + 1] != EQK_PARAM || chars[p] < 1 ||
                    chars[p + 1] < 1) {
                    ok = false;
                    break;
                }
                t.expected = int(chars[p]) * int(chars[p + 1]);
                p += 2;
            }
            open[(depth + 1) / 2] = t;
            ++depth;
        } else {
            ok = kind >= EQK_OPERATOR && kind <= EQK_TAB && ch != EQK_OPEN && ch != EQK_CLOSE;
            ++p;
        }
    }
    qFree(open);
    return ok && depth == 0;
}

}  // namespace

bool checkEquationText(const unsigned char* chars, const unsigned char* kinds, int n) {
    return checkLayers(chars, kinds, n, true);
}

bool checkEquationSlotText(const unsigned char* chars, const unsigned char* kinds, int n) {
    return checkLayers(chars, kinds, n, false);
}

void writeEquationRecord(qTape& tape, qEqWriter& w) {
    const int32_t n = w.lineLength(0);
    tape.writeRaw(n);
    tape.writeBytes(w.layer(0), uint32_t(n));
    tape.writeBytes(w.layer(1), uint32_t(w.lineLength(1)));
    w.offsetX.write(tape);
    w.offsetY.write(tape);
    w.sizePercent.write(tape);
    w.fontNumber.write(tape);
    w.style.write(tape);
    w.mode.write(tape);
    for (auto& h : w.hats) h.write(tape);
    w.eqFlags = uint8_t((w.eqFlags & ~3u) | (w.autoSpacing ? 1u : 0u) | (w.inheritBaseSize ? 2u : 0u));
    tape.writeInt16(w.baseSize);
    tape.writeInt16(w.lineSpacing);
    tape.writeByte(w.zoom);
    tape.writeByte(w.eqFlags);
    tape.writeByte(w.maxNameLength);
    tape.writeInt16(w.standardFont);
    tape.writeInt16(w.greekFont);
}

namespace {

int readRecord(qTape& tape, qEqWriter& w) {
    int32_t n = 0;
    tape.readRaw(n);
    if (tape.failed()) return EQR_SHORT;
    // Bounds first: nothing is allocated for a length the tape cannot hold.
    if (n < EQ_MIN_TEXT_LENGTH || n > qMaxLineLength) return EQR_LENGTH;
    if (uint32_t(2 * n) > tape.remaining()) return EQR_LENGTH;
    auto* text = static_cast<unsigned char*>(qAlloc(std::size_t(2 * n)));
    if (!text) return EQR_MEMORY;
    tape.readBytes(text, uint32_t(2 * n));
    int status = EQR_OK;
    if (!checkEquationText(text, text + n, n)) {
        status = EQR_TEXT;
    } else if (!w.insertChars(0, 0, reinterpret_cast<const char*>(text), n) ||
               !w.insertChars(1, 0, reinterpret_cast<const char*>(text + n), n)) {
        status = EQR_MEMORY;
    }
    qFree(text);
    if (status != EQR_OK) return status;

    qRunLen<int16_t>* wide[] = {&w.offsetX, &w.offsetY, &w.sizePercent, &w.fontNumber};
    qRunLen<uint8_t>* narrow[] = {&w.style, &w.mode, &w.hats[0], &w.hats[1], &w.hats[2], &w.hats[3]};
    for (auto* run : wide) {
        if (!run->read(tape)) return tape.failed() ? EQR_SHORT : EQR_MEMORY;
        if (!run->coversExactly(n)) return EQR_RUNS;
    }
    for (auto* run : narrow) {
        if (!run->read(tape)) return tape.failed() ? EQR_SHORT : EQR_MEMORY;
        if (!run->coversExactly(n)) return EQR_RUNS;
    }
    unsigned char s[kSettingsBytes];
    tape.readBytes(s, kSettingsBytes);
    if (tape.failed()) return EQR_SHORT;
    w.baseSize = int16At(s);
    w.lineSpacing = int16At(s + 2);
    w.zoom = s[4];
    w.eqFlags = s[5];
    w.maxNameLength = s[6];
    w.standardFont = int16At(s + 7);
    w.greekFont = int16At(s + 9);
    w.autoSpacing = w.eqFlags & 1;
    w.inheritBaseSize = (w.eqFlags >> 1) & 1;
    if (w.zoom != 1 && w.zoom != 2 && w.zoom != 4) return EQR_SETTINGS;
    return EQR_OK;
}

}  // namespace

int readEquationRecord(qTape& tape, qEqWriter& w) {
    w.recordStatus = readRecord(tape, w);
    return w.recordStatus;
}
