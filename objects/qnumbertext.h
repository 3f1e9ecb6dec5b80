// Numbers with a raised exponent: a number text printed with an exponent
// letter ("2.5E-03") is typeset as the mantissa, a multiplication sign, "10"
// and the exponent raised in a smaller size. This header holds the
// window-free half: splitting the text and writing it as RTF. Measuring and
// drawing are in objects/window/qnumberdraw.h.
#pragma once

class qRtfOut;

struct qNumberParts {
    int mantissaLength = 0;     // bytes from the start of the text
    char* exponent = nullptr;   // inside the same buffer; null: no exponent
    int exponentLength = 0;
    // The multiplication sign shows between a mantissa and "10": not for an
    // empty mantissa nor for "-" alone.
    bool hasSign(const char* text) const {
        return exponent && mantissaLength > 0 && !(mantissaLength == 1 && text[0] == '-');
    }
};

// Splits `text` in place: a NUL over the (last) 'E', a '-' written before
// the first kept exponent digit when the exponent is negative, leading
// zeros and a '+' dropped, a mantissa "1" made empty and "-1" made "-".
// Text from outside may have the 'E' first (an empty mantissa) or last (no
// exponent); nothing is read past the NUL.
qNumberParts formatNumberParts(char* text);

// The number as RTF: fieldWidth above the text's length asks for leading
// blanks; the sign is the byte 0xB4 in the document's Symbol face (font 2),
// the exponent a \super group.
void writeRtfNumber(qRtfOut& out, const char* text, int fieldWidth);

// The size in points of the exponent of a number of `size` points: 60 %
// rounded, at least 7 on the screen (a window display).
int qExponentPoints(int size, bool onScreen);
