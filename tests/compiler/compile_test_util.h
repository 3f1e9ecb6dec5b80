// Helpers of the compiler tests that compile whole modules: indented text
// turned into the block codes the program editor delivers, a compilation
// through every pass, and a disassembler that shows an op list as text.
#pragma once

#include <string>
#include <vector>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "compiler/qsemantics.h"

// Lines indented deeper than the line before them form a block: 20 before
// the block's first character, 21 after its last line's last character.
// Two spaces make one level; empty lines keep the level they stand in.
inline std::string blockText(const std::string& text)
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
    if (!line.empty())
        lines.push_back(line);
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
        levels[i] = empty ? last : levelOf(lines[i]);
        last = levels[i];
    }
    std::string out;
    int current = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string body = lines[i].substr(lines[i].find_first_not_of(' ') == std::string::npos ? lines[i].size() : lines[i].find_first_not_of(' '));
        for (; current < levels[i]; ++current)
            out += '\x14';
        out += body;
        int next = i + 1 < lines.size() ? levels[i + 1] : 0;
        for (; current > next; --current)
            out += '\x15';
        out += '\n';
    }
    return out;
}

inline const char* opName(int op)
{
    switch (op) {
    case 0: return "end";
    case 1: return "pause";
    case 2: return "refresh";
    case 4: return "line";
    case 5: return "bodyend";
    case 6: return "hideerror";
    case 7: return "showerror";
    case 8: return "reseterror";
    case 9: return "errval";
    case 10: return "wait";
    case 11: return "beep";
    case 12: return "const";
    case 13: return "var";
    case 14: return "elem";
    case 15: return "copy";
    case 16: return "empty";
    case 17: return "store";
    case 18: return "store.then";
    case 19: return "store.else";
    case 20: return "storelist";
    case 21: return "storelist.then";
    case 22: return "storelist.else";
    case 23: return "storeelem";
    case 24: return "storeelem.then";
    case 25: return "storeelem.else";
    case 26: return "storeelemlist";
    case 29: return "block";
    case 30: return "row";
    case 31: return "params";
    case 32: return "shift";
    case 35: return "shiftlist";
    case 38: return "shiftelem";
    case 41: return "shiftelemlist";
    case 44: return "fill";
    case 45: return "fill.vector";
    case 46: return "fill.matrix";
    case 47: return "outer";
    case 48: return "inner";
    case 49: return "array";
    case 50: return "vector";
    case 51: return "matrix";
    case 52: return "index";
    case 53: return "collect";
    case 54: return "jmp";
    case 55: return "jf";
    case 56: return "jt";
    case 57: return "routeto";
    case 58: return "routefrom";
    case 60: return "call";
    case 61: return "retval";
    case 62: return "ret";
    case 63: return "drop";
    case 64: return "add";
    case 65: return "sub";
    case 66: return "mul";
    case 67: return "div";
    case 68: return "mod";
    case 69: return "pow";
    case 70: return "fact";
    case 71: return "neg";
    case 72: return "concat";
    case 73: return "oadd";
    case 77: return "opow";
    case 78: return "addto";
    case 79: return "subfrom";
    case 80: return "multo";
    case 81: return "divto";
    case 82: return "appendto";
    case 83: return "addtoelem";
    case 87: return "appendtoelem";
    case 88: return "gt";
    case 89: return "lt";
    case 90: return "ge";
    case 91: return "le";
    case 92: return "eq";
    case 93: return "ne";
    case 94: return "casecmp";
    case 95: return "in";
    case 96: return "and";
    case 97: return "xor";
    case 98: return "or";
    case 99: return "not";
    case 100: return "range";
    case 101: return "rangestep";
    case 102: return "rangelen";
    case 109: return "eof";
    case 112: return "input";
    case 113: return "print";
    case 114: return "println";
    case 116: return "graph";
    case 117: return "table";
    case 119: return "read";
    case 122: return "readfile";
    case 128: return "outwidth";
    case 129: return "outprec";
    case 130: return "outformat";
    case 131: return "outzero";
    case 132: return "firstindex";
    case 136: return "true";
    case 137: return "false";
    case 138: return "pi";
    case 141: return "formalvar";
    case 267: return "formal";
    case 268: return "endformal";
    case 269: return "label";
    default: return nullptr;
    }
}

// Opcodes whose operand means something even when it is 0.
inline bool operandMatters(int op)
{
    return op == 4 || (op >= 12 && op <= 46 && op != 16) || (op >= 49 && op <= 58) || op == 60 ||
           (op >= 78 && op <= 87) || (op >= 103 && op <= 117) || (op >= 122 && op <= 135) || op == 267 ||
           op == 269;
}

// "name operand; name; ..." of an op list (operands shown where they matter
// or are not 0; unnamed opcodes as "op<N>").
inline std::string disassemble(const qOpcodeList& code)
{
    std::string out;
    for (const qOpcode* op = code.head; op; op = op->next) {
        if (!out.empty())
            out += "; ";
        const char* name = opName(op->opcode);
        out += name ? name : "op" + std::to_string(op->opcode);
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
        compileModule(parser);
    }

    std::string mainCode() const { return disassemble(parser.mainFunction->code); }

    const qFunction* function(const char* name) const
    {
        const qSymbol* s = parser.mainFunction->functions.find(name);
        return s ? parser.mainFunction->children.findById(s->id) : nullptr;
    }
    std::string code(const char* name) const
    {
        const qFunction* f = function(name);
        return f ? disassemble(f->code) : "<no function>";
    }
    const qSymbol* variable(const char* name, const char* function = nullptr) const
    {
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

    qStringCharSource source;
    qMessageLog log;
    qParser parser;
};
