// Helpers of the compiler tests that compile whole modules: indented text
// turned into the block codes the program editor delivers, a compilation
// through every pass, and a disassembler that shows an op list as text.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "compiler/qsemantics.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "interp/qopcodes.h"

// The text's lines without their line ends; a last line without one counts.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text that ends in '\n' leaves nothing pending here, so "a\n" gives one line and "a\n\n"
    // gives two, the second empty. Empty text gives no lines at all.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Lines indented deeper than the line before them form a block: 20 before
// the block's first character, 21 after its last line's last character.
// Two spaces make one level; empty lines keep the level they stand in.
inline std::string blockText(const std::string& text)
{
    const std::vector<std::string> lines = linesOf(text);
    // Counts leading spaces only; a tab ends the count. The division rounds down, so three spaces
    // are still level 1.
    auto levelOf = [](const std::string& l) {
        std::size_t n = 0;
        while (n < l.size() && l[n] == ' ')
            ++n;
        return static_cast<int>(n / 2);
    };
    std::vector<int> levels(lines.size(), 0);
    int last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool empty = lines[i].find_first_not_of(' ') == std::string::npos;
        // An empty line takes over the level before it, so a gap inside a block does not close the
        // block. The levels of "if a", "  x", "", "y" are 0, 1, 1, 0, and the 21 therefore comes
        // after the empty line's body, not after x.
        levels[i] = empty ? last : levelOf(lines[i]);
        last = levels[i];
    }
    std::string out;
    int current = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line of spaces only has no first character to find; starting at its size then yields
        // an empty body instead of an out-of-range substr.
        std::string body = lines[i].substr(lines[i].find_first_not_of(' ') == std::string::npos ? lines[i].size() : lines[i].find_first_not_of(' '));
        // The depth carries over from line to line, and one 20 is written per level, so a line two
        // levels deeper opens two blocks.
        for (; current < levels[i]; ++current)
            out += '\x14';
        out += body;
        // Past the last line the next level counts as 0, which closes every block still open
        // before the final line end. The codes stay balanced whatever indentation the text ends
        // with.
        int next = i + 1 < lines.size() ? levels[i + 1] : 0;
        for (; current > next; --current)
            out += '\x15';
        // Written after the closing codes, since a 21 belongs directly behind the block's last
        // character. The last line gets a line end even if the text had none.
        out += '\n';
    }
    return out;
}

// The short names disassemble() prints. Expected op lists in tests are compared with these texts,
// so renaming one changes every string that contains it.
inline const char* opName(int op)
{
    switch (op) {
    case OP_END: return "end";
    case OP_PAUSE: return "pause";
    case OP_REFRESH: return "refresh";
    case OP_LINE: return "line";
    case OP_SLICE_POINT: return "bodyend";
    case OP_HIDE_ERRORS: return "hideerror";
    case OP_SHOW_ERRORS: return "showerror";
    case OP_RESET_ERROR: return "reseterror";
    case OP_PUSH_ERRVAL: return "errval";
    case OP_WAIT: return "wait";
    case OP_BEEP: return "beep";
    case OP_PUSH_CONSTANT: return "const";
    case OP_PUSH_LOCAL: return "var";
    case OP_PUSH_INDEXED: return "elem";
    case OP_PUSH_COPY: return "copy";
    case OP_PUSH_NULL: return "empty";
    case OP_ASSIGN: return "store";
    // The suffixes .then and .else tell the WHERE and ELSEWHERE forms of a store from the plain
    // one.
    case OP_ASSIGN_WHERE: return "store.then";
    case OP_ASSIGN_ELSEWHERE: return "store.else";
    case OP_ASSIGN_LIST: return "storelist";
    case OP_ASSIGN_LIST_WHERE: return "storelist.then";
    case OP_ASSIGN_LIST_ELSEWHERE: return "storelist.else";
    case OP_ASSIGN_INDEXED: return "storeelem";
    case OP_ASSIGN_INDEXED_WHERE: return "storeelem.then";
    case OP_ASSIGN_INDEXED_ELSEWHERE: return "storeelem.else";
    case OP_ASSIGN_INDEXED_LIST: return "storeelemlist";
    case OP_PUSH_ROWS: return "block";
    case OP_PUSH_LIST: return "row";
    case OP_BIND_PARAMS: return "params";
    case OP_DROP_ASSIGN: return "shift";
    case OP_DROP_ASSIGN_LIST: return "shiftlist";
    case OP_DROP_ASSIGN_INDEXED: return "shiftelem";
    case OP_DROP_ASSIGN_INDEXED_LIST: return "shiftelemlist";
    case OP_DIM: return "fill";
    case OP_DIM_VECTOR: return "fill.vector";
    case OP_DIM_MATRIX: return "fill.matrix";
    case OP_SCOPE_MAIN: return "outer";
    case OP_SCOPE_OWN: return "inner";
    case OP_MAKE_ORDINARY: return "array";
    case OP_DECLARE_VECTOR: return "vector";
    case OP_DECLARE_MATRIX: return "matrix";
    case OP_PUSH_INDEX: return "index";
    case OP_SET_COUNT: return "collect";
    case OP_JUMP: return "jmp";
    case OP_JUMP_IF_FALSE: return "jf";
    case OP_JUMP_IF_TRUE: return "jt";
    case OP_SELECT_FUNCTION: return "routeto";
    case OP_BIND_FUNCTION_PARAM: return "routefrom";
    case OP_CALL: return "call";
    case OP_RETURN_VALUE: return "retval";
    case OP_RETURN: return "ret";
    case OP_POP: return "drop";
    case OP_ADD: return "add";
    case OP_SUB: return "sub";
    case OP_MUL: return "mul";
    case OP_DIV: return "div";
    case OP_MOD: return "mod";
    case OP_POW: return "pow";
    case OP_FACTORIAL: return "fact";
    case OP_NEG: return "neg";
    case OP_CONCAT: return "concat";
    case OP_ADD_BROADCAST: return "oadd";
    case OP_POW_BROADCAST: return "opow";
    case OP_ADD_ASSIGN: return "addto";
    case OP_SUB_ASSIGN: return "subfrom";
    case OP_MUL_ASSIGN: return "multo";
    case OP_DIV_ASSIGN: return "divto";
    case OP_CONCAT_ASSIGN: return "appendto";
    case OP_INDEXED_ADD_ASSIGN: return "addtoelem";
    case OP_INDEXED_CONCAT_ASSIGN: return "appendtoelem";
    case OP_GT: return "gt";
    case OP_LT: return "lt";
    case OP_GE: return "ge";
    case OP_LE: return "le";
    case OP_EQ: return "eq";
    case OP_NE: return "ne";
    case OP_CASE_EQ: return "casecmp";
    case OP_IN: return "in";
    case OP_AND: return "and";
    case OP_XOR: return "xor";
    case OP_OR: return "or";
    case OP_NOT: return "not";
    case OP_SEQ2: return "range";
    case OP_SEQ3: return "rangestep";
    case OP_SEQ_COUNT: return "rangelen";
    case OP_EOF: return "eof";
    case OP_INPUT_DIALOG: return "input";
    case OP_PRINT: return "print";
    case OP_PRINTLN: return "println";
    case OP_GRAPH: return "graph";
    case OP_TABLE: return "table";
    case OP_READ_INPUT: return "read";
    case OP_READ_FILE: return "readfile";
    case OP_SET_WIDTH: return "outwidth";
    case OP_SET_PRECISION: return "outprec";
    case OP_SET_FORMAT: return "outformat";
    case OP_SET_ZERO: return "outzero";
    case OP_SET_FIRST_INDEX: return "firstindex";
    case OP_PUSH_TRUE: return "true";
    case OP_PUSH_FALSE: return "false";
    case OP_PUSH_PI: return "pi";
    case OP_PUSH_SAMPLES: return "formalvar";
    case OP_FORMAL_BEGIN: return "formal";
    case OP_NESTED_END: return "endformal";
    case OP_LABEL: return "label";
    // Null tells disassemble() to print the number instead; OP_CLEAR_OUTPUT, for one, has no name
    // here.
    default: return nullptr;
    }
}

// Opcodes whose operand means something even when it is 0.
inline bool operandMatters(int op)
{
    // The built-ins' formal-expression index shows only when it is not 0.
    switch (qOperandKindOf(op)) {
    // An operand of this kind normally shows only when it is not 0; OP_CLEAR_OUTPUT is the
    // exception and shows its 0 too.
    case qOperandKind::None: return op == OP_CLEAR_OUTPUT;
    // A flag of 0 is left out, while a set flag still appears through the non-zero test in
    // disassemble().
    case qOperandKind::Flag: return false;
    case qOperandKind::Formal: return op == OP_FORMAL_BEGIN;
    default: return true;
    }
}

// "name operand; name; ..." of an op list (operands shown where they matter
// or are not 0; unnamed opcodes as "op<N>").
inline std::string disassemble(const qOpcodeList& code)
{
    std::string out;
    // Follows the links from head in list order; an empty list gives an empty string.
    for (const qOpcode* op = code.head; op; op = op->next) {
        if (!out.empty())
            out += "; ";
        const char* name = opName(op->opcode);
        out += name ? name : "op" + std::to_string(op->opcode);
        // Either condition is enough: a Flag operand of 1 is printed although operandMatters()
        // says false, and a 0 is printed only where it says true.
        if (operandMatters(op->opcode) || op->operand != 0)
            out += " " + std::to_string(op->operand);
    }
    return out;
}

// A module compiled through all its passes.
class CompileHarness {
public:
    explicit CompileHarness(const std::string& text, std::string moduleName = std::string(), int isSubModule = 0)
        : source(blockText(text)), log(std::move(moduleName)),
          parser(&source, &log, nullptr, nullptr, nullptr, isSubModule)
    {
        // The whole compilation happens in the constructor, so the methods below only read
        // finished results.
        compileModule(parser);
    }

    std::string mainCode() const { return disassemble(parser.mainFunction->code); }

    const qFunction* function(const char* name) const
    {
        // Two steps: the name leads to a symbol in the main function's table, and the symbol's id
        // to the child function. An unknown name gives null.
        const qSymbol* s = parser.mainFunction->functions.find(name);
        return s ? parser.mainFunction->children.findById(s->id) : nullptr;
    }
    std::string code(const char* name) const
    {
        const qFunction* f = function(name);
        // The placeholder makes a missing function show up as a failed text comparison instead of
        // a null access.
        return f ? disassemble(f->code) : "<no function>";
    }
    const qSymbol* variable(const char* name, const char* function = nullptr) const
    {
        // Without a function name the main function's variables are searched. The parameter hides
        // the method of the same name, hence this->.
        const qFunction* f = function ? this->function(function) : parser.mainFunction;
        return f ? f->variables.find(name) : nullptr;
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            out.push_back(e.text);
        return out;
    }
    std::string allMessages() const
    {
        std::string out;
        for (const auto& e : log.entries())
            out += e.text + "\n";
        return out;
    }

    // Members are constructed in this order, and the parser is given the addresses of source and
    // log, so both must stay declared before it.
    qStringCharSource source;
    qMessageLog log;
    qParser parser;
};

// One compilation as text, for comparing two ways of compiling: the counts,
// the messages one a line with their lines, then the bytes of the
// executable module ("no code" after errors). prepare(parser) sets the
// parser's options first; passes, when given, receives the passes made.
template <class Prepare>
std::string compiledModuleText(const std::string& text, bool subModule, Prepare prepare, int* passes = nullptr)
{
    // The text goes in as it is, without blockText(), so the caller supplies the block codes 20
    // and 21 itself.
    qStringCharSource source(text);
    qMessageLog log(subModule ? "Sub" : "");
    qParser parser(&source, &log, nullptr, nullptr, nullptr, subModule ? 1 : 0);
    // Must run before compileModule(), or the options would come too late for the passes.
    prepare(parser);
    compileModule(parser);
    // Stored ahead of the early returns below, so the caller gets the count even when the
    // compilation has errors.
    if (passes)
        *passes = parser.passCount;
    std::string out = "errors " + std::to_string(parser.errorCount) + ", warnings " +
                      std::to_string(parser.warningCount) + ", notices " + std::to_string(parser.noticeCount) + "\n";
    for (const auto& e : log.entries())
        out += std::to_string(e.textLine) + "/" + std::to_string(e.shownLine) + " " + e.text + "\n";
    if (parser.errorCount != 0 || !parser.isPrepared())
        return out + "no code";
    qExModule module(nullptr);
    if (!buildExModuleFromParser(module, nullptr, parser))
        return out + "no module";
    // The process id keeps test processes running side by side from sharing a file. Calls within
    // one process reuse the same name, so they must not overlap.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tav_compiled_" + std::to_string(getpid()) + ".bin");
    {
        qFileStream stream(path.string(), 'w');
        // A stream that failed to open skips the write. The failure becomes part of the text, so
        // it shows in the comparison.
        if (!stream.good() || !module.writeModule(stream, false))
            out += "cannot write the module\n";
        // The file has to be closed before it is read back below, so that everything written is in
        // it.
        stream.close();
    }
    std::ifstream in(path, std::ios::binary);
    // Copies byte by byte, so zero bytes and line ends inside the module are kept. A file that
    // cannot be opened adds nothing.
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(path);
    return out;
}
