// The lexer: turns the characters of a module into the parse driver's
// tokens, counts lines for the messages, puts names and literals into the
// symbol tables and replaces the names of declared constants by their values.
#include <cctype>
#include <cstring>

#include "compiler/qparser.h"
#include "compiler/qtoken.h"
#include "foundation/qmemory.h"
#include "interp/qdllparam.h"
#include "values/qtypes.h"

const qKeyword keywordTable[226] = {
    {"FUNCTION", TOK_FUNCTION}, {"FUNC", TOK_FUNCTION}, {"IF", TOK_IF}, {"WHERE", TOK_WHERE},
    {"THEN", TOK_THEN}, {"ELSE", TOK_ELSE}, {"CASE", TOK_CASE}, {"WHILE", TOK_WHILE}, {"UNTIL", TOK_UNTIL},
    {"REPEAT", TOK_REPEAT}, {"FOR", TOK_FOR}, {"TO", TOK_TO}, {"DOWNTO", TOK_DOWNTO}, {"BY", TOK_BY},
    {"DO", TOK_DO}, {"LOOP", TOK_LOOP}, {"BREAK", TOK_BREAK}, {"NEXT", TOK_NEXT}, {"GOTO", TOK_GOTO},
    {"RETURN", TOK_RETURN}, {"TRUE", TOK_TRUE}, {"FALSE", TOK_FALSE}, {"MOD", TOK_MOD}, {"IN", TOK_IN},
    {"NOT", TOK_NOT}, {"AND", TOK_AND}, {"XOR", TOK_XOR}, {"OR", TOK_OR}, {"ARRAY", TOK_ARRAY},
    {"VECTOR", TOK_VECTOR}, {"MATRIX", TOK_MATRIX}, {"FILE", TOK_FILE}, {"BINFILE", TOK_BINFILE},
    {"CLOSE", TOK_CLOSE}, {"SIZE", TOK_SIZE}, {"POS", TOK_POS}, {"EOF", TOK_EOF}, {"EXISTS", TOK_EXISTS},
    {"DELETE", TOK_DELETE}, {"INPUT", TOK_INPUT}, {"READ", TOK_READ}, {"READTAB", TOK_READTAB},
    {"READLN", TOK_READLN}, {"PRINT", TOK_PRINT}, {"PRINTLN", TOK_PRINTLN}, {"PRINTPG", TOK_PRINTPG},
    {"WRITE", TOK_WRITE}, {"WRITETAB", TOK_WRITETAB}, {"WRITELN", TOK_WRITELN}, {"GRAPH", TOK_GRAPH},
    {"TABLE", TOK_TABLE}, {"OUTWIDTH", TOK_OUTWIDTH}, {"OUTW", TOK_OUTWIDTH}, {"OUTPREC", TOK_OUTPREC},
    {"OUTP", TOK_OUTPREC}, {"OUTFORMAT", TOK_OUTFORMAT}, {"OUTF", TOK_OUTFORMAT}, {"OUTZERO", TOK_OUTZERO},
    {"OUTZ", TOK_OUTZERO}, {"FIRSTINDEX", TOK_FIRSTINDEX}, {"COMMON", TOK_COMMON}, {"CLEAR", TOK_CLEAR},
    {"FREE", TOK_FREE}, {"REFRESH", TOK_REFRESH}, {"BEEP", TOK_BEEP}, {"WAIT", TOK_WAIT}, {"PAUSE", TOK_PAUSE},
    {"STOP", TOK_STOP}, {"RESETERROR", TOK_RESETERROR}, {"HIDEERROR", TOK_HIDEERROR},
    {"SHOWERROR", TOK_SHOWERROR}, {"LEN", TOK_LEN}, {"PI", TOK_PI}, {"E", TOK_E}, {"MAXNUM", TOK_MAXNUM},
    {"ERRVAL", TOK_ERRVAL}, {"DIM", TOK_DIM}, {"REPORT", TOK_REPORT}, {"DRAFT", TOK_DRAFT},
    {"LENGTH", TOK_LENGTH}, {"MAX", TOK_MAX}, {"MIN", TOK_MIN}, {"INDEX", TOK_INDEX}, {"LOC", TOK_INDEX},
    {"LOCMIN", TOK_LOCMIN}, {"LOCMAX", TOK_LOCMAX}, {"ABS", TOK_ABS}, {"ABS2", TOK_ABS2}, {"SORT", TOK_SORT},
    {"SUM", TOK_SUM}, {"PRODUCT", TOK_PRODUCT}, {"PROD", TOK_PRODUCT}, {"MEAN", TOK_MEAN}, {"STDEV", TOK_STDEV},
    {"VAR", TOK_VAR}, {"ARG", TOK_ARG}, {"PHASE", TOK_ARG}, {"ANGLE", TOK_ARG}, {"SIGN", TOK_SIGN},
    {"ROUND", TOK_ROUND}, {"FLOOR", TOK_FLOOR}, {"CEIL", TOK_CEIL}, {"TRUNC", TOK_TRUNC},
    {"REAL", TOK_REAL_KEYWORD}, {"IMAG", TOK_IMAG}, {"CONJ", TOK_CONJ}, {"SQRT", TOK_SQRT}, {"LOG", TOK_LOG},
    {"LN", TOK_LOG}, {"LOG10", TOK_LOG10}, {"SIN", TOK_SIN}, {"COS", TOK_COS}, {"TAN", TOK_TAN},
    {"COT", TOK_COT}, {"ASIN", TOK_ASIN}, {"ACOS", TOK_ACOS}, {"ATAN", TOK_ATAN}, {"ATAN2", TOK_ATAN2},
    {"ACOT", TOK_ACOT}, {"SINH", TOK_SINH}, {"COSH", TOK_COSH}, {"TANH", TOK_TANH}, {"COTH", TOK_COTH},
    {"ASINH", TOK_ASINH}, {"ACOSH", TOK_ACOSH}, {"ATANH", TOK_ATANH}, {"ACOTH", TOK_ACOTH}, {"SEC", TOK_SEC},
    {"CSC", TOK_CSC}, {"SECH", TOK_SECH}, {"CSCH", TOK_CSCH}, {"EXP", TOK_EXP}, {"RAND", TOK_RAND},
    {"RANDOMIZE", TOK_RANDOMIZE}, {"ERF", TOK_ERF}, {"GAMMA", TOK_GAMMA}, {"GAMMALN", TOK_GAMMALN},
    {"BESSJ", TOK_BESSJ}, {"BESSY", TOK_BESSY}, {"LINTERP", TOK_LINTERP}, {"INTERP", TOK_INTERP},
    {"FITLINE", TOK_FITLINE}, {"FITCHEBY", TOK_FITCHEBY}, {"FITPOLY", TOK_FITPOLY}, {"FITBASIS", TOK_FITBASIS},
    {"POLY", TOK_POLY}, {"SHIFFT", TOK_SHIFFT}, {"FFT", TOK_FFT}, {"IFFT", TOK_IFFT}, {"FFTS", TOK_FFTS},
    {"IFFTS", TOK_IFFTS}, {"AROOT", TOK_AROOT}, {"AZERO", TOK_AROOT}, {"ROOT", TOK_ROOT}, {"ZERO", TOK_ROOT},
    {"AINTEG", TOK_AINTEG}, {"INTEG", TOK_INTEG}, {"ADEFINT", TOK_ADEFINT}, {"DEFINT", TOK_DEFINT},
    {"ADERIV", TOK_ADERIV}, {"DERIV", TOK_DERIV}, {"TRANSPOSE", TOK_TRANSPOSE}, {"TRANSP", TOK_TRANSPOSE},
    {"DET", TOK_DET}, {"INV", TOK_INV}, {"TRACE", TOK_TRACE}, {"IDENT", TOK_IDENT}, {"LINSOL", TOK_LINSOL},
    {"LINSOLSVD", TOK_LINSOLSVD}, {"SVD", TOK_SVD}, {"PACKCOMPLEX", TOK_PACKCOMPLEX},
    {"UNPACKCOMPLEX", TOK_UNPACKCOMPLEX}, {"STRLEN", TOK_STRLEN}, {"STRUPPER", TOK_STRUPPER},
    {"STRUPP", TOK_STRUPPER}, {"STRLOWER", TOK_STRLOWER}, {"STRLOW", TOK_STRLOWER}, {"STRPOS", TOK_STRPOS},
    {"STRSUB", TOK_STRSUB}, {"SUBSTR", TOK_STRSUB}, {"STRINS", TOK_STRINS}, {"STRDEL", TOK_STRDEL},
    {"STRTONUM", TOK_STRTONUM}, {"NUMTOSTR", TOK_NUMTOSTR}, {"MESSAGE", TOK_MESSAGE},
    {"WMESSAGE", TOK_WMESSAGE}, {"SMESSAGE", TOK_SMESSAGE}, {"YNMESSAGE", TOK_YNMESSAGE},
    {"YNCMESSAGE", TOK_YNCMESSAGE}, {"OCMESSAGE", TOK_OCMESSAGE}, {"ODD", TOK_ODD}, {"EVEN", TOK_EVEN},
    {"MENU", TOK_MENU}, {"FOPENDLG", TOK_FOPENDLG}, {"FSAVEDLG", TOK_FSAVEDLG}, {"CLOCK", TOK_CLOCK},
    {"TIME", TOK_TIME}, {"BITMAP", TOK_BITMAP}, {"DIRECTORY", TOK_DIRECTORY}, {"DLL", TOK_DLL},
    {"FREEDLL", TOK_FREEDLL}, {"DFUNC", TOK_DFUNC}, {"DFUNCTION", TOK_DFUNC}, {"SDFUNC", TOK_SDFUNC},
    {"SDFUNCTION", TOK_SDFUNC}, {"DVAR", TOK_DVAR}, {"UNSIGNED", TOK_UNSIGNED}, {"VOID", TOK_VOID},
    {"CHAR", TOK_CHAR}, {"UCHAR", TOK_UCHAR}, {"SHORT", TOK_SHORT}, {"USHORT", TOK_USHORT}, {"INT", TOK_INT},
    {"UINT", TOK_UINT}, {"LONG", TOK_INT}, {"ULONG", TOK_UINT}, {"FLOAT", TOK_FLOAT}, {"DOUBLE", TOK_DOUBLE},
    {"COMPLEX", TOK_COMPLEX}, {"PTR", TOK_UINT}, {"POINTER", TOK_UINT}, {"CONST", TOK_CONST},
    {"CONSTANT", TOK_CONST}, {"__HFDI", TOK_HFDI}, {"SYSTEM", TOK_SYSTEM}, {"", 0},
};

namespace {

constexpr int maxNameLength = 63;
constexpr int maxNumberLength = 299;
constexpr int maxStringLength = 1023;
constexpr int keywordLength = 13;

// Character classes of the C locale over 0..255; 128..255 belong to none.
bool isBlank(int c) { return (c >= 9 && c <= 13) || c == 32; }
bool isLineBlank(int c) { return isBlank(c) && c != 10; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameStart(int c) { return isLetter(c) || c == '_'; }
bool isNameChar(int c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isPrintable(int c) { return c >= 32 && c <= 126; }

// The keyword hash (FNV-1a over the upper-case characters), taken by
// scanName as it reads a name so that the name is not read again.
unsigned upperOf(unsigned c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr unsigned keywordHashStart = 2166136261u;
unsigned keywordHashStep(unsigned h, unsigned c) { return (h ^ upperOf(c)) * 16777619u; }

}  // namespace

// The keyword token of the first n characters of word (n <= 13) whose
// keyword hash is `hash`, or TOK_NAME.
int keywordOfHashed(const char* word, int n, unsigned hash);

namespace {

// Room in the kept characters for one more run from the source; false
// (and nothing kept from then on) when it cannot be had.
bool reserveSourceCache(qParser& p)
{
    if (p.sourceCacheCapacity - p.sourceCacheSize >= qParser::sourceBufferSize)
        return true;
    int capacity = p.sourceCacheCapacity > 0 ? p.sourceCacheCapacity : 16384;
    while (capacity - p.sourceCacheSize < qParser::sourceBufferSize && capacity < (1 << 29))
        capacity *= 2;
    void* grown = capacity - p.sourceCacheSize >= qParser::sourceBufferSize
                      ? qRealloc(p.sourceCache, static_cast<std::size_t>(capacity))
                      : nullptr;
    if (!grown) {
        qFree(p.sourceCache);
        p.sourceCache = nullptr;
        p.sourceCacheSize = p.sourceCacheCapacity = 0;
        p.sourceCacheState = qParser::SOURCE_CACHE_GIVEN_UP;
        return false;
    }
    p.sourceCache = static_cast<unsigned char*>(grown);
    p.sourceCacheCapacity = capacity;
    return true;
}

// The next run of characters once the last one is read; returns its first
// character (0 when the source gave none). Kept out of line, so that the
// character reads around the lexer stay small enough to inline.
[[gnu::noinline]] int refillSource(qParser& p)
{
    if (p.sourceFromCache) {
        // The kept characters are read: the source goes on past them, as
        // the pass that kept them read it.
        p.sourceFromCache = false;
        for (int skip = p.sourceCacheSize; skip > 0;) {
            const int n = p.editor->nextSourceChars(
                p.sourceBuffer, skip < qParser::sourceBufferSize ? skip : qParser::sourceBufferSize);
            if (n <= 0)
                break;
            skip -= n;
        }
    }
    int n;
    if (p.sourceCacheState == qParser::SOURCE_CACHE_FILLING && reserveSourceCache(p)) {
        unsigned char* run = p.sourceCache + p.sourceCacheSize;
        n = p.editor->nextSourceChars(run, qParser::sourceBufferSize);
        if (n > 0)
            p.sourceCacheSize += n;
        p.sourceData = run;
    } else {
        n = p.editor->nextSourceChars(p.sourceBuffer, qParser::sourceBufferSize);
        p.sourceData = p.sourceBuffer;
    }
    if (n <= 0) {
        p.sourcePos = p.sourceEnd = 0;
        return 0;
    }
    p.sourcePos = 1;
    p.sourceEnd = n;
    return p.sourceData[0];
}

// Next character: the pushback buffer first, then the character source.
int readChar(qParser& p)
{
    if (p.pushbackIndex < p.pushbackCount) {
        int c = p.pushback[p.pushbackIndex++];
        if (p.pushbackIndex == p.pushbackCount)
            p.pushbackIndex = p.pushbackCount = 0;
        return c;
    }
    if (p.sourcePos < p.sourceEnd)
        return p.sourceData[p.sourcePos++];
    return refillSource(p);
}

// Gives a character back so that it is read next, before anything already
// waiting in the buffer.
void unreadChar(qParser& p, int c)
{
    if (p.pushbackIndex > 0) {
        p.pushback[--p.pushbackIndex] = c;
        return;
    }
    if (p.pushbackCount >= 10)
        return;  // cannot happen: the deepest look-ahead is six characters
    for (int i = p.pushbackCount; i > 0; --i)
        p.pushback[i] = p.pushback[i - 1];
    p.pushback[0] = c;
    ++p.pushbackCount;
}

void advance(qParser& p) { p.current = readChar(p); }

int ownerOf(const qFunction* f) { return f ? f->functionId() : 0; }

// ---- numbers -----------------------------------------------------------------

int scanNumber(qParser& p, int length, int points)
{
    char* text = p.text;
    int exponents = 0, imaginaries = 0;
    bool bad = false;
    auto append = [&](int c) { text[length++] = static_cast<char>(c); };
    while (isLetter(p.current) || isDigit(p.current) || p.current == '.' || p.current == '\\') {
        if (length >= maxNumberLength) {
            // Full: skip to the next blank (a line end included) and give up.
            while (p.current != 0 && !isBlank(p.current))
                advance(p);
            bad = true;
            break;
        }
        int c = p.current;
        if (isDigit(c)) {
            append(c);
            advance(p);
        } else if (c == '.') {
            int next = readChar(p);
            if (next == '.') {
                unreadChar(p, next);  // a range follows: the number ends before it
                break;
            }
            ++points;
            if (exponents)
                bad = true;
            append(c);
            p.current = next;
        } else if (c == 'E' || c == 'e') {
            ++exponents;
            append(c);
            p.current = readChar(p);
            if ((p.current == '+' || p.current == '-') && length < maxNumberLength) {
                append(p.current);
                advance(p);
            }
        } else if (c == 'i' || c == 'j') {
            ++imaginaries;
            append(c);
            advance(p);
        } else if (c == '\\') {
            int next = readChar(p);
            while (isLineBlank(next))
                next = readChar(p);
            if (next == 10) {
                ++p.pendingLines;  // continuation: the number goes on on the next line
                advance(p);
            } else {
                bad = true;
                append('\\');
                p.current = next;
            }
        } else {
            bad = true;
            append(c);
            advance(p);
        }
    }
    text[length] = '\0';

    int token = 0;
    if (!bad) {
        bool digitsOnly = length > 0;
        for (int i = 0; i < length; ++i)
            if (!isDigit(static_cast<unsigned char>(text[i])))
                digitsOnly = false;
        char last = length > 0 ? text[length - 1] : '\0';
        if (digitsOnly)
            token = TOK_INTEGER;
        else if (points <= 1 && exponents <= 1 && imaginaries <= 1 && last != 'e' && last != 'E') {
            if (imaginaries == 1 && (last == 'i' || last == 'j'))
                token = TOK_IMAGINARY;
            else if (imaginaries == 0)
                token = TOK_REAL;
        }
    }
    if (token == 0) {
        reportError(p, CM_ILLEGAL_CONSTANT).appendText(cmTextIllegalConstant).appendText(text).appendChar('\'');
        std::strcpy(text, "0");
        token = TOK_INTEGER;
    }
    int typeKind = token == TOK_INTEGER ? VT_INTEGER : token == TOK_REAL ? VT_REAL : VT_IMAGINARY;
    qSymbol* symbol = internLiteralOfType(p, text, typeKind);
    if (!symbol)
        return 0;
    p.tokenValue.symbol = symbol;
    return token;
}

// ---- strings -----------------------------------------------------------------

int scanString(qParser& p)
{
    char* text = p.text;
    int length = 0;
    advance(p);  // past the opening quote
    for (;;) {
        int c = p.current;
        if (c == '"') {
            advance(p);
            break;
        }
        if (c == 10 || c == 0) {
            reportError(p, CM_UNTERMINATED_STRING).appendText(cmTextUnterminatedString);
            break;
        }
        if (length >= maxStringLength) {
            reportError(p, CM_STRING_TOO_LONG).appendText(cmTextStringTooLong);
            while (p.current != '"' && p.current != 10 && p.current != 0)
                advance(p);
            if (p.current == '"')
                advance(p);
            break;
        }
        if (c == '\\') {
            // A backslash and the blanks after it stay in the string unless a
            // line end follows them: then all of it is a continuation.
            int mark = length;
            text[length++] = '\\';
            advance(p);
            while (isLineBlank(p.current) && length < maxStringLength) {
                text[length++] = static_cast<char>(p.current);
                advance(p);
            }
            if (p.current == 10) {
                length = mark;
                ++p.pendingLines;
                advance(p);
            }
            continue;
        }
        text[length++] = static_cast<char>(c);
        advance(p);
    }
    text[length] = '\0';
    qSymbol* symbol = internString(p, text, length);
    if (!symbol)
        return 0;
    p.tokenValue.symbol = symbol;
    return TOK_STRING;
}

// ---- names -------------------------------------------------------------------

// Scans a name from `current`; the text may already hold a prefix (the '@').
// parentOwner: the name was written with '%' or '@' and belongs to the
// parent of the current function when there is one.
int scanName(qParser& p, int length, bool parentOwner)
{
    char* text = p.text;
    bool point = false;
    bool tooLong = false;
    unsigned hash = keywordHashStart;
    for (int i = 0; i < length && i < keywordLength; ++i)
        hash = keywordHashStep(hash, static_cast<unsigned char>(text[i]));
    // The characters are taken straight from the source buffer while no
    // character was given back, in locals: the stores into the text would
    // otherwise make the parser's read position be loaded and stored anew
    // for every character.
    int c = p.current;
    const unsigned char* data = p.sourceData;
    int pos = p.sourcePos;
    int end = p.pushbackIndex < p.pushbackCount ? pos : p.sourceEnd;
    while (isNameChar(c) || (c == '.' && !point)) {
        if (length >= maxNameLength) {
            p.sourcePos = pos;
            p.current = c;
            if (!tooLong) {
                reportError(p, CM_NAME_TOO_LONG).appendText(cmTextNameTooLong);
                tooLong = true;
            }
            while (p.current != 0 && !isBlank(p.current))
                advance(p);
            c = p.current;
            pos = p.sourcePos;
            break;
        }
        if (c == '.')
            point = true;
        if (length < keywordLength)
            hash = keywordHashStep(hash, static_cast<unsigned>(c));
        text[length++] = static_cast<char>(c);
        if (pos < end) {
            c = data[pos++];
            continue;
        }
        p.sourcePos = pos;
        c = readChar(p);
        data = p.sourceData;
        pos = p.sourcePos;
        end = p.pushbackIndex < p.pushbackCount ? pos : p.sourceEnd;
    }
    p.current = c;
    p.sourcePos = pos;
    text[length] = '\0';
    bool shortened = false;
    if (point && text[length - 1] == '.' && p.current == '.') {
        // a..b: the name ends before the range token
        text[--length] = '\0';
        unreadChar(p, p.current);
        p.current = '.';
        point = false;
        shortened = true;
    }
    int keyword = shortened ? lookupKeyword(text)
                            : keywordOfHashed(text, length < keywordLength ? length : keywordLength, hash);
    if (keyword != TOK_NAME) {
        // PTR and POINTER share UINT's token; the value tells the native
        // type apart (a pointer-sized integer, not a 32-bit one).
        if (keyword == TOK_UINT)
            p.tokenValue.value = isPointerKeyword(text) ? DLL_PTR : DLL_UINT;
        return keyword;
    }

    // The text holds a point exactly when `point` is set (one is read at
    // most, and one cut off the end clears it).
    int token = TOK_NAME;
    if (text[0] == '@')
        token = TOK_FUNCTION_REF;
    else if (point)
        token = TOK_DOTTED_NAME;

    if (token == TOK_NAME && !p.declaringConstant && p.namedConstants.head) {
        if (qSymbol* constant = p.namedConstants.find(text)) {
            if (constant->typeKind == VT_BOOLEAN)
                return constant->id ? TOK_TRUE : TOK_FALSE;
            if (qSymbol* literal = p.literalPool.findById(constant->id)) {
                p.tokenValue.symbol = literal;
                switch (literal->typeKind) {
                case VT_STRING: return TOK_STRING;
                case VT_INTEGER: return TOK_INTEGER;
                case VT_REAL: return TOK_REAL;
                case VT_IMAGINARY: return TOK_IMAGINARY;
                default: break;
                }
            }
        }
    }

    qSymbol* symbol = p.pendingNames.add(text, length);
    if (!symbol) {
        reportOutOfMemory(p);
        return 0;
    }
    const qFunction* owner = p.currentFunction;
    if (parentOwner && owner && owner->parent)
        owner = owner->parent;
    symbol->owner = static_cast<std::int16_t>(ownerOf(owner));
    p.tokenValue.symbol = symbol;
    return token;
}

// ---- line ends -----------------------------------------------------------------

// The token at a line end: runs of blank lines fold into one newline, and
// an ELSE, WHILE or UNTIL at the start of the next line may continue the
// statement before it.
int newlineToken(qParser& p)
{
    p.lastTextLine = p.tokenLine + p.pendingLines;
    p.scanLine = p.tokenLine;
    while (isBlank(p.current)) {
        if (p.current == 10)
            ++p.scanLine;
        advance(p);
    }
    int context = p.lastStatementKeyword;
    if (!context || !isLetter(p.current)) {
        p.linesToFollow = true;
        return TOK_NEWLINE;
    }

    char word[8] = {};
    int read[8];
    int length = 0, count = 0;
    word[length++] = static_cast<char>(p.current);
    while (length < 6) {
        int c = readChar(p);
        read[count++] = c;
        if (!isNameChar(c))
            break;
        word[length++] = static_cast<char>(c);
    }
    word[length] = '\0';
    bool wordEnded = count > 0 && !isNameChar(read[count - 1]);
    int keyword = (length == 4 || length == 5) && wordEnded ? lookupKeyword(word) : TOK_NAME;
    bool join = ((context == TOK_IF || context == TOK_WHERE) && keyword == TOK_ELSE) ||
                (context == TOK_REPEAT && (keyword == TOK_WHILE || keyword == TOK_UNTIL));
    if (join) {
        p.current = read[count - 1];  // the character after the word
        p.lastStatementKeyword = 0;
        p.tokenLine = p.scanLine;
        return keyword;
    }
    for (int i = count - 1; i >= 0; --i)
        unreadChar(p, read[i]);
    p.linesToFollow = true;
    return TOK_NEWLINE;
}

// Scans one token starting at `current` (not a blank, newline or the end).
int scanToken(qParser& p)
{
    int c = p.current;
    switch (c) {
    case 20:
        advance(p);
        p.linesToFollow = true;
        return TOK_BLOCK;
    case 21:
        advance(p);
        p.linesToFollow = true;
        return TOK_END_BLOCK;
    case '"':
        return scanString(p);
    case '@': {
        advance(p);
        if (!isNameStart(p.current))
            return '@';
        p.text[0] = '@';
        return scanName(p, 1, true);
    }
    case '%': {
        advance(p);
        if (!isNameStart(p.current) || !p.currentFunction || !p.currentFunction->parent)
            return '%';
        int token = scanName(p, 0, true);
        return token == TOK_NAME || token == 0 ? token : '%';
    }
    case '$':
        advance(p);
        if (p.inFormalExpression && !isNameStart(p.current))
            return TOK_DOLLAR;
        return '$';
    case '(': {
        advance(p);
        int op = p.current;
        int outer = op == '+' ? TOK_OUTER_ADD : op == '-' ? TOK_OUTER_SUBTRACT : op == '*' ? TOK_OUTER_MULTIPLY
                  : op == '/' ? TOK_OUTER_DIVIDE : op == '^' ? TOK_OUTER_POWER : 0;
        if (!outer)
            return '(';
        int third = readChar(p);
        if (third == ')') {
            advance(p);
            return outer;
        }
        unreadChar(p, third);
        return '(';
    }
    case '&':
    case '*':
    case '+':
    case '/':
        advance(p);
        if (p.current == '=') {
            advance(p);
            return c == '&' ? TOK_APPEND_ASSIGN : c == '*' ? TOK_MULTIPLY_ASSIGN : c == '+' ? TOK_ADD_ASSIGN : TOK_DIVIDE_ASSIGN;
        }
        return c;
    case '-':
        advance(p);
        if (p.current == '=') {
            advance(p);
            return TOK_SUBTRACT_ASSIGN;
        }
        if (p.current == '>') {
            advance(p);
            return TOK_ARROW;
        }
        return '-';
    case '<':
        advance(p);
        if (p.current == '>') {
            advance(p);
            return TOK_NOT_EQUAL;
        }
        if (p.current == '=') {
            advance(p);
            return TOK_LESS_EQUAL;
        }
        if (p.current == '<') {
            advance(p);
            return TOK_SHIFT;
        }
        return TOK_LESS;
    case '>':
        advance(p);
        if (p.current == '=') {
            advance(p);
            return TOK_GREATER_EQUAL;
        }
        return TOK_GREATER;
    case '.':
        advance(p);
        if (p.current == '.') {
            advance(p);
            return TOK_RANGE;
        }
        if (isDigit(p.current)) {
            p.text[0] = '.';
            p.text[1] = static_cast<char>(p.current);
            advance(p);
            return scanNumber(p, 2, 1);
        }
        return '.';
    default:
        break;
    }
    if (isDigit(c))
        return scanNumber(p, 0, 0);
    if (isNameStart(c))
        return scanName(p, 0, false);
    advance(p);
    return isPrintable(c) ? c : ' ';
}

}  // namespace

void resetLexer(qParser& p)
{
    p.lastToken = 0;
    p.tokenLine = 1;
    p.scanLine = 0;
    p.pendingLines = 0;
    p.lastTextLine = 0;
    p.lastStatementKeyword = 0;
    p.inFormalExpression = 0;
    p.pendingNames.clear();
    // Characters read ahead in an abandoned pass belong to that pass.
    p.pushbackIndex = p.pushbackCount = 0;
    p.sourcePos = p.sourceEnd = 0;
    p.sourceData = p.sourceBuffer;
    p.sourceFromCache = false;
    // What the passes before read is kept: this pass reads it from there.
    if (p.sourceCacheState == qParser::SOURCE_CACHE_FILLING && p.sourceCacheSize > 0)
        p.sourceCacheState = qParser::SOURCE_CACHE_COMPLETE;
    if (p.sourceCacheState == qParser::SOURCE_CACHE_COMPLETE) {
        p.sourceFromCache = true;
        p.sourceData = p.sourceCache;
        p.sourceEnd = p.sourceCacheSize;
    }
    p.editor->rewindSource();
    advance(p);
}

int nextToken(qParser& p)
{
    // Only name and literal tokens carry a symbol; no other token may hand
    // on the symbol of the token before it.
    p.tokenValue.symbol = nullptr;
    if (p.stopped)
        return 0;
    if (p.lastToken == TOK_NEWLINE) {
        p.scanLine += p.pendingLines;
        p.tokenLine = p.scanLine;
        p.pendingLines = 0;
    }
    int token;
    for (;;) {
        while (isLineBlank(p.current))
            advance(p);
        if (p.current != '\\')
            break;
        int next = readChar(p);
        while (isLineBlank(next))
            next = readChar(p);
        if (next != 10) {
            p.current = next;
            p.lastToken = '\\';
            return '\\';
        }
        ++p.pendingLines;
        advance(p);
    }
    if (p.current == 10)
        token = newlineToken(p);
    else if (p.current == 0)
        return 0;
    else
        token = scanToken(p);
    if (token == 0)
        return 0;
    p.lastToken = token;
    return token;
}

namespace {

// The keyword table in an open-addressing hash of the upper-case words, the
// first row of a word winning as in a search of the table in order: every
// name the lexer reads is looked up here.
struct KeywordIndex {
    static constexpr unsigned slots = 1024;  // a power of two, over four times the rows
    short row[slots];
    unsigned char length[sizeof(keywordTable) / sizeof(keywordTable[0])] = {};

    static unsigned hash(const char* word, int n)
    {
        unsigned h = 2166136261u;
        for (int i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(word[i])) * 16777619u;
        return h;
    }

    KeywordIndex()
    {
        for (short& r : row)
            r = -1;
        for (short i = 0; keywordTable[i].token; ++i) {
            const int n = static_cast<int>(std::strlen(keywordTable[i].word));
            length[i] = static_cast<unsigned char>(n);
            for (unsigned k = hash(keywordTable[i].word, n) & (slots - 1);; k = (k + 1) & (slots - 1)) {
                if (row[k] < 0) {
                    row[k] = i;
                    break;
                }
                if (length[row[k]] == n && std::memcmp(keywordTable[row[k]].word, keywordTable[i].word, n) == 0)
                    break;  // a later row of the same word is never found
            }
        }
    }
};

}  // namespace

bool isPointerKeyword(const char* word)
{
    char upper[keywordLength + 1];
    int n = 0;
    for (; n < keywordLength && word[n]; ++n)
        upper[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[n])));
    upper[n] = '\0';
    return std::strcmp(upper, "PTR") == 0 || std::strcmp(upper, "POINTER") == 0;
}

namespace {

// Built on the first look-up, out of line: the look-up itself stays small.
[[gnu::noinline]] const KeywordIndex& builtKeywordIndex()
{
    static const KeywordIndex index;
    return index;
}

}  // namespace

int keywordOfHashed(const char* word, int n, unsigned hash)
{
    static const KeywordIndex& index = builtKeywordIndex();
    if (n == 0)
        return TOK_NAME;
    for (unsigned k = hash & (KeywordIndex::slots - 1);; k = (k + 1) & (KeywordIndex::slots - 1)) {
        const int r = index.row[k];
        if (r < 0)
            return TOK_NAME;
        if (index.length[r] != n)
            continue;
        const char* w = keywordTable[r].word;
        int i = 0;
        while (i < n && static_cast<unsigned char>(w[i]) == upperOf(static_cast<unsigned char>(word[i])))
            ++i;
        if (i == n)
            return keywordTable[r].token;
    }
}

int lookupKeyword(const char* word)
{
    // The first 13 characters count, in upper case (the C locale's: only
    // a to z change).
    int n = 0;
    unsigned h = keywordHashStart;
    for (; n < keywordLength && word[n]; ++n)
        h = keywordHashStep(h, static_cast<unsigned char>(word[n]));
    return keywordOfHashed(word, n, h);
}

const char* tokenName(qParser& p, int token)
{
    static char single[2];
    if (token >= 0 && token < 256) {
        single[0] = static_cast<char>(token);
        single[1] = '\0';
        return single;
    }
    switch (token) {
    case TOK_NAME:
    case TOK_DOTTED_NAME:
    case TOK_FUNCTION_REF:
    case TOK_REAL:
    case TOK_IMAGINARY:
    case TOK_INTEGER:
    case TOK_STRING:
        return p.tokenValue.symbol && p.tokenValue.symbol->name ? p.tokenValue.symbol->name : "";
    case TOK_BLOCK: return "block";
    case TOK_END_BLOCK: return "end of block";
    case TOK_SHIFT: return "<<";
    case TOK_ARROW: return "->";
    case TOK_NOT_EQUAL: return "<>";
    case TOK_GREATER: return ">";
    case TOK_GREATER_EQUAL: return ">=";
    case TOK_LESS: return "<";
    case TOK_LESS_EQUAL: return "<=";
    case TOK_ADD_ASSIGN: return "+=";
    case TOK_SUBTRACT_ASSIGN: return "-=";
    case TOK_MULTIPLY_ASSIGN: return "*=";
    case TOK_DIVIDE_ASSIGN: return "/=";
    case TOK_APPEND_ASSIGN: return "&=";
    case TOK_RANGE: return "..";
    default: break;
    }
    for (const qKeyword* k = keywordTable; k->token; ++k)
        if (k->token == token)
            return k->word;
    return "";
}

bool nextLineOpensBlock(const qParser& p) { return p.lastToken == TOK_NEWLINE && p.current == 20; }

void reportSyntaxError(qParser& p, int token)
{
    if (p.stopped)
        return;
    if (token == 0) {
        // After the last line end the statement line is the one past the
        // text (and past the blank lines that end it): the message names
        // the last line that holds text.
        const int line = p.tokenLine;
        if (p.lastToken == TOK_NEWLINE && p.lastTextLine > 0 && p.lastTextLine < line)
            p.tokenLine = p.lastTextLine;
        reportError(p, CM_UNEXPECTED_END).appendText(cmTextUnexpectedEnd);
        p.tokenLine = line;
    } else if (token == TOK_NEWLINE || token == ';' || token == TOK_END_BLOCK) {
        reportError(p, CM_INCOMPLETE_INSTRUCTION).appendText(cmTextIncompleteInstruction);
    } else {
        const char* name = tokenName(p, token);
        if (!*name)
            reportError(p, CM_SYNTAX_ERROR).appendText(cmTextSyntaxError);
        else
            reportError(p, CM_UNEXPECTED_TOKEN).appendText(cmTextUnexpected).appendText(name).appendChar('\'');
    }
}
