// A small assembler for interpreter tests: program text in, compiled module
// out. One item per line; '#' starts a comment.
//
//   const NAME real 2.5 | complex 1 2 | bool 1 | string text... |
//         reals 1 2 3 | complexes 1 0 2 1 | bools 1 0 1 | strings a b c |
//         matrix ROWS COLS v11 v12 ... | smatrix ROWS COLS s11 s12 ...
//   function NAME PARAMS [var[:type] ...]     (PARAMS -1 for MAIN; for a
//                                              function var 0 is the return
//                                              variable, 1..PARAMS the
//                                              parameters)
//   dll NAME PARAMS                            (a library function, unbound)
//   @label:                                     (a jump target)
//   MNEMONIC [operand]
//   OP opcode [operand]                         (any instruction by number)
//
// Operands: a number, a variable of the function, a constant's name, a
// function's name or @label. Types: real int string bool complex file.
#pragma once

#include "interp/qalloc.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexop.h"
#include "interp/qexstack.h"
#include "interp/qvar.h"
#include "values/qtypes.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tasm {

// Built once, at the first call. The numbers must agree with the interpreter's opcodes, as
// assemble puts them into the instructions unchanged. An opcode without a name here can still be
// written with OP. Opcode 269 has no entry because assemble emits it itself for each label line.
inline const std::map<std::string, int>& mnemonics() {
    static const std::map<std::string, int> m = {
        {"END", 0}, {"PAUSE", 1}, {"STOP", 2}, {"LINEALT", 3}, {"LINE", 4}, {"SLICE", 5},
        {"HIDEERR", 6}, {"SHOWERR", 7}, {"RESETERR", 8}, {"ERRVAL", 9}, {"WAIT", 10}, {"BEEP", 11},
        {"CONST", 12}, {"LOCAL", 13}, {"INDEXED", 14}, {"COPY", 15}, {"NULL", 16},
        {"ASSIGN", 17}, {"ASSIGNW", 18}, {"ASSIGNEW", 19}, {"ASSIGNLIST", 20}, {"ASSIGNLISTW", 21},
        {"ASSIGNLISTEW", 22}, {"ASSIGNIDX", 23}, {"ASSIGNIDXW", 24}, {"ASSIGNIDXEW", 25},
        {"ASSIGNIDXLIST", 26}, {"ROWS", 29}, {"LIST", 30}, {"BIND", 31}, {"APPEND", 32},
        {"APPENDIDX", 38}, {"DIM", 44}, {"DIMV", 45}, {"DIMM", 46}, {"SCOPEMAIN", 47}, {"SCOPEOWN", 48},
        {"ORDINARY", 49}, {"DECLV", 50}, {"DECLM", 51}, {"INDEX", 52}, {"COUNT", 53}, {"JUMP", 54},
        {"JF", 55}, {"JT", 56}, {"SELECT", 57}, {"BINDF", 58}, {"CALL", 60}, {"RETV", 61}, {"RET", 62},
        {"POP", 63}, {"ADD", 64}, {"SUB", 65}, {"MUL", 66}, {"DIV", 67}, {"MOD", 68}, {"POW", 69},
        {"FACT", 70}, {"NEG", 71}, {"CAT", 72}, {"OADD", 73}, {"OSUB", 74}, {"OMUL", 75}, {"ODIV", 76},
        {"OPOW", 77}, {"ADDTO", 78}, {"SUBTO", 79}, {"MULTO", 80}, {"DIVTO", 81}, {"CATTO", 82},
        {"IADDTO", 83}, {"ISUBTO", 84}, {"IMULTO", 85}, {"IDIVTO", 86}, {"ICATTO", 87},
        {"GT", 88}, {"LT", 89}, {"GE", 90}, {"LE", 91}, {"EQ", 92}, {"NE", 93}, {"CASEEQ", 94},
        {"IN", 95}, {"AND", 96}, {"XOR", 97}, {"OR", 98}, {"NOT", 99}, {"SEQ", 100}, {"SEQBY", 101},
        {"SEQLEN", 102}, {"EOF", 109}, {"INPUT", 112}, {"PRINT", 113}, {"PRINTLN", 114},
        {"PRINTPG", 115}, {"GRAPH", 116}, {"TABLE", 117}, {"SEEKIN", 118},
        {"FILE", 103}, {"BINFILE", 104}, {"CLOSE", 105}, {"SIZE", 106}, {"SEEKF", 107}, {"FPOS", 108},
        {"EXISTS", 110}, {"DELETE", 111}, {"READF", 122}, {"READTABF", 123}, {"READLNF", 124},
        {"WRITEF", 125}, {"WRITETABF", 126}, {"WRITELNF", 127}, {"READIN", 119},
        {"READTABIN", 120}, {"READLNIN", 121}, {"OUTWIDTH", 128}, {"OUTPREC", 129},
        {"OUTFORMAT", 130}, {"OUTZERO", 131}, {"FIRSTINDEX", 132}, {"CLEAROUT", 133}, {"CLEAR", 134},
        {"FREE", 135}, {"TRUE", 136}, {"FALSE", 137}, {"PI", 138}, {"E", 139}, {"MAXNUM", 140},
        {"SAMPLES", 141}, {"ROOT", 223}, {"MENU", 261}, {"FOPEN", 262}, {"FSAVE", 263},
        {"FORMAL", 267}, {"NEND", 268}, {"REPORT", 270}, {"DRAFT", 271}, {"FREEDLL", 272},
    };
    return m;
}

// Throws on an unknown name, so a misspelt type stops the test instead of giving an untyped
// variable. A variable written without a colon does not come here; assemble gives it type 0.
inline int typeCode(const std::string& t) {
    if (t == "real") return VT_REAL;
    if (t == "int") return VT_INTEGER;
    if (t == "string") return VT_STRING;
    if (t == "bool") return VT_BOOLEAN;
    if (t == "complex") return VT_COMPLEX;
    if (t == "file") return VT_FILE;
    throw std::runtime_error("unknown type " + t);
}

// A constant value: kind 1, owned by the module.
inline qVar* makeConstant(const std::string& name, const std::string& kind, std::istringstream& in) {
    qVar* v = qVar::allocate();
    int err = 0;
    std::vector<std::string> words;
    // The rest of the line is split at white space before the kind is looked at, so no kind can
    // hold an element with a space in it, and runs of spaces are lost.
    for (std::string w; in >> w;) words.push_back(w);
    // A missing number throws through at(), but a word that is no number reads as 0, as strtod has
    // it.
    auto num = [&](std::size_t i) { return std::strtod(words.at(i).c_str(), nullptr); };
    if (kind == "real") {
        v->initShaped(VK_CONSTANT, VT_REAL, 0, nullptr, &err);
        v->data->setReal(num(0));
    } else if (kind == "complex") {
        v->initShaped(VK_CONSTANT, VT_COMPLEX, 0, nullptr, &err);
        v->data->setReal(num(0));
        v->data->setImag(num(1));
    } else if (kind == "bool") {
        v->initShaped(VK_CONSTANT, VT_BOOLEAN, 0, nullptr, &err);
        char b = num(0) != 0 ? 1 : 0;
        v->data->setBool(&b);
    } else if (kind == "string") {
        std::string text;
        // The words are joined again with single spaces, so the spacing of the source line is not
        // kept. A text cannot contain '#', because assemble cuts comments off first.
        for (std::size_t i = 0; i < words.size(); ++i) text += (i ? " " : "") + words[i];
        v->initShaped(VK_CONSTANT, VT_STRING, 0, nullptr, &err);
        v->data->setString(text);
    } else if (kind == "reals" || kind == "bools" || kind == "strings") {
        // The length is the number of words: "reals 1 2 3" makes a vector of three elements,
        // indexed from 0.
        uint32_t n = static_cast<uint32_t>(words.size());
        int t = kind == "reals" ? VT_REAL : kind == "bools" ? VT_BOOLEAN : VT_STRING;
        v->initShaped(VK_CONSTANT, t, 1, &n, &err);
        for (uint32_t i = 0; i < n; ++i) {
            if (t == VT_REAL) {
                double x = num(i);
                v->data->setRealAt(i, &x);
            } else if (t == VT_BOOLEAN) {
                char b = num(i) != 0 ? 1 : 0;
                v->data->setBoolAt(i, &b);
            } else {
                v->data->setStringAt(i, words[i]);
            }
        }
    } else if (kind == "complexes") {
        // Two words make one element, real part first: "complexes 1 0 2 1" gives 1+0i and 2+1i.
        // The division rounds down, so an odd last word is ignored.
        uint32_t n = static_cast<uint32_t>(words.size() / 2);
        v->initShaped(VK_CONSTANT, VT_COMPLEX, 1, &n, &err);
        for (uint32_t i = 0; i < n; ++i) {
            double re = num(2 * i), im = num(2 * i + 1);
            v->data->setRealAt(i, &re);
            v->data->setImagAt(i, &im);
        }
    } else if (kind == "matrix" || kind == "smatrix") {
        // The first two words are the shape and the values follow row by row, so element (r, c) is
        // word 2 + r * columns + c. In a 2 by 3 matrix the last one, r = 1 and c = 2, is word 7.
        // Too few values throw; extra ones are ignored.
        uint32_t d[2] = {static_cast<uint32_t>(num(0)), static_cast<uint32_t>(num(1))};
        int t = kind == "matrix" ? VT_REAL : VT_STRING;
        v->initShaped(VK_CONSTANT, t, 2, d, &err);
        for (uint32_t r = 0; r < d[0]; ++r) {
            qData* row = v->data->elementAt(r);
            for (uint32_t c = 0; c < d[1]; ++c) {
                if (t == VT_REAL) {
                    double x = num(2 + r * d[1] + c);
                    row->setRealAt(c, &x);
                } else {
                    row->setStringAt(c, words.at(2 + r * d[1] + c));
                }
            }
        }
    } else {
        throw std::runtime_error("unknown constant kind " + kind);
    }
    if (err) throw std::runtime_error("constant " + name + " failed");
    v->name = qStrDup(name.c_str());
    // Added with or, so that flags already set on the value stay.
    v->flags |= VF_PROGRAM;
    return v;
}

// One function as the first pass leaves it, still as text, because an operand may name a function,
// constant or label that appears further down. The vectors vars and types run in parallel, and so
// do lines and lineNumbers.
struct FunctionText {
    std::string name;
    int params = -1;
    bool dll = false;
    std::vector<std::string> vars;
    std::vector<int> types;
    std::vector<std::pair<std::string, std::string>> lines;  // mnemonic, operand
    // The line in the source text, needed only for the message about an unknown mnemonic.
    std::vector<int> lineNumbers;
};

// Assembles the text; throws on a mistake in it.
inline qExModule* assemble(const std::string& text) {
    // Two passes. The first makes the constants at once and collects each function's lines; the
    // second builds the functions when all names are known. The position of a name in constNames
    // or fns is the index that instructions carry as operand, so both keep the order of the text.
    std::vector<std::string> constNames;
    std::vector<qVar*> constants;
    std::vector<FunctionText> fns;
    std::istringstream src(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(src, raw)) {
        ++lineNo;
        // Cut before anything is parsed, so a '#' starts a comment even inside a string constant.
        // Lines left blank are skipped but have been counted.
        auto hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "const") {
            std::string name, kind;
            in >> name >> kind;
            constNames.push_back(name);
            constants.push_back(makeConstant(name, kind, in));
        } else if (word == "function" || word == "dll") {
            FunctionText f;
            f.dll = word == "dll";
            in >> f.name >> f.params;
            for (std::string v; in >> v;) {
                // Without a colon find gives npos and substr returns the whole word; "n:real"
                // gives the name n and type VT_REAL.
                auto colon = v.find(':');
                f.vars.push_back(v.substr(0, colon));
                f.types.push_back(colon == std::string::npos ? 0 : typeCode(v.substr(colon + 1)));
            }
            fns.push_back(f);
        } else {
            if (fns.empty()) throw std::runtime_error("code before a function");
            std::string operand;
            in >> operand;
            // Both numbers are kept in the one operand string, so "OP 54 3" is stored as "54 3"
            // and split again when the code is built.
            if (word == "OP") {
                std::string second;
                if (in >> second) operand += " " + second;
            }
            fns.back().lines.emplace_back(word, operand);
            fns.back().lineNumbers.push_back(lineNo);
        }
    }
    auto* m = qNew<qExModule>(nullptr);
    m->constantCount = static_cast<int16_t>(constants.size());
    m->constants = qNewArray<qVar*>(static_cast<long>(constants.size()));
    for (std::size_t i = 0; i < constants.size(); ++i) m->constants[i] = constants[i];
    m->functionCount = static_cast<int16_t>(fns.size());
    m->functions = qNewArray<qExFunction*>(static_cast<long>(fns.size()));
    for (std::size_t fi = 0; fi < fns.size(); ++fi) {
        const FunctionText& t = fns[fi];
        auto* f = qNew<qExFunction>();
        m->functions[fi] = f;
        f->tag = t.dll ? qExFunction::TAG_DLL : qExFunction::TAG_PROGRAM;
        f->name = qStrDup(t.name.c_str());
        f->routeName = f->name;
        f->paramCount = static_cast<int16_t>(t.params);
        f->boundModule = f->routeModule = m;
        // A library function ends here with its name, parameter count and modules. It gets no
        // variables, stacks or code, and lines written under it are ignored.
        if (t.dll) continue;
        f->varCount = static_cast<int16_t>(t.vars.size());
        f->vars = qNewArray<qVar*>(static_cast<long>(t.vars.size()));
        for (std::size_t i = 0; i < t.vars.size(); ++i) {
            // With "function F 2 r a b t", slot 0 (r) and slot 3 (t) get variables of their own,
            // while slots 1 and 2 are left for the arguments. MAIN has -1 parameters, so each of
            // its variables is made here.
            const bool param = t.params > 0 && i >= 1 && static_cast<int>(i) <= t.params;
            if (param) continue;  // bound at each call
            qVar* v = qVar::allocate();
            v->initEmpty(t.types[i]);
            v->name = qStrDup(t.vars[i].c_str());
            v->kind = VK_VARIABLE;
            v->flags = VF_PROGRAM;
            f->vars[i] = v;
        }
        // One longer than the parameter count, so that parameter i has index i here as in vars;
        // slot 0 gets no name. A function line listing fewer names than its count needs throws at
        // vars.at(i). MAIN gets none of these arrays.
        if (t.params >= 0) {
            f->paramOwned = qNewArray<uint8_t>(t.params + 1);
            f->paramNames = qNewArray<char*>(t.params + 1);
            f->savedDisplayNames = qNewArray<const char*>(t.params + 1);
            f->paramTypes = qNewArray<uint8_t>(t.params + 1);
            for (int i = 1; i <= t.params; ++i) f->paramNames[i] = qStrDup(t.vars.at(i).c_str());
        }
        f->makeStacks(64, 8);
        // Labels are numbered per function, from 0 in order of definition, so two functions may
        // use the same label name.
        std::map<std::string, int> labels;
        int formals = 0;
        for (const auto& l : t.lines) {
            if (l.first.back() == ':' && l.first[0] == '@') {
                std::string name = l.first.substr(0, l.first.size() - 1);
                // The right side of an assignment is evaluated first in C++17, so size() is read
                // before the new key goes in: the first label gets 0, the second 1. The count test
                // lets a repeated label keep its first number.
                if (!labels.count(name)) labels[name] = static_cast<int>(labels.size());
            }
            if (l.first == "FORMAL") ++formals;
        }
        // Labels that are used but not defined get the next numbers. The lookup below then finds
        // them, and the label count handed to build covers them, so such a jump is not refused
        // here.
        for (const auto& l : t.lines)
            if (!l.second.empty() && l.second[0] == '@' && !labels.count(l.second))
                labels[l.second] = static_cast<int>(labels.size());
        std::vector<qExOp> code;
        for (std::size_t li = 0; li < t.lines.size(); ++li) {
            const auto& l = t.lines[li];
            qExOp op;
            // A label takes an instruction of its own, which carries the label's number. If @loop
            // is number 0, "@loop:" becomes opcode 269 with operand 0 and "JUMP @loop" becomes
            // opcode 54 with operand 0; the shared number ties them together.
            if (l.first[0] == '@') {
                op.opcode = 269;
                op.operand = static_cast<int16_t>(labels.at(l.first.substr(0, l.first.size() - 1)));
                code.push_back(op);
                continue;
            }
            if (l.first == "OP") {
                // OP opcode [operand]: any instruction by number.
                std::istringstream in(l.second);
                // An operand left out stays 0. Names and labels are not looked up for OP, so both
                // must be plain decimal numbers.
                int value = 0, operand = 0;
                in >> value >> operand;
                op.opcode = static_cast<int16_t>(value);
                op.operand = static_cast<int16_t>(operand);
                code.push_back(op);
                continue;
            }
            auto it = mnemonics().find(l.first);
            if (it == mnemonics().end())
                throw std::runtime_error("unknown mnemonic " + l.first + " at line " + std::to_string(t.lineNumbers[li]));
            op.opcode = static_cast<int16_t>(it->second);
            const std::string& o = l.second;
            int value = 0;
            // The first character decides how an operand is read: '@' is a label, a digit or '-' a
            // number, anything else a name. No operand means 0.
            if (o.empty()) {
                value = 0;
            } else if (o[0] == '@') {
                value = labels.at(o);
            } else if ((o[0] >= '0' && o[0] <= '9') || o[0] == '-') {
                // Base 0 accepts C notation, so 0x10 is 16 and 010 is 8.
                value = static_cast<int>(std::strtol(o.c_str(), nullptr, 0));
            } else {
                // One name may stand for several things, so the mnemonic decides where to look
                // first. If function f has a return variable also called f, "CALL f" finds the
                // function's index, while "LOCAL f" finds variable 0.
                bool found = false;
                const bool functionOperand = l.first == "CALL" || l.first == "SELECT" || l.first == "BINDF";
                for (std::size_t i = 0; i < fns.size() && functionOperand && !found; ++i)
                    if (fns[i].name == o) value = static_cast<int>(i), found = true;
                for (std::size_t i = 0; i < constNames.size() && l.first == "CONST" && !found; ++i)
                    if (constNames[i] == o) value = static_cast<int>(i), found = true;
                // For other mnemonics the function's own variables come first and hide constants
                // and functions of the same name.
                for (std::size_t i = 0; i < t.vars.size() && !found; ++i)
                    if (t.vars[i] == o) value = static_cast<int>(i), found = true;
                for (std::size_t i = 0; i < constNames.size() && !found; ++i)
                    if (constNames[i] == o) value = static_cast<int>(i), found = true;
                // After functions come the variables of fns[0], which is taken to be MAIN; its
                // names resolve from other functions only if MAIN is the first function in the
                // text.
                for (std::size_t i = 0; i < fns.size() && !found; ++i)
                    if (fns[i].name == o) value = static_cast<int>(i), found = true;
                // MAIN's variables, reached through SCOPEMAIN.
                for (std::size_t i = 0; i < fns[0].vars.size() && !found; ++i)
                    if (fns[0].vars[i] == o) value = static_cast<int>(i), found = true;
                if (!found) throw std::runtime_error("unknown operand " + o);
            }
            // Operands are stored in 16 bits, so a number must lie between -32768 and 32767 to
            // arrive unchanged.
            op.operand = static_cast<int16_t>(value);
            code.push_back(op);
        }
        // A function without lines skips build, and hasCode below follows from whether code.first
        // is set. The count of formals comes from the FORMAL mnemonic alone.
        if (!code.empty())
            f->code.build(code.data(), static_cast<int>(code.size()), static_cast<int>(labels.size()), formals);
        if (formals > 0) f->makeFormalArgument();
        f->hasCode = f->code.first ? 1 : 0;
        // Set for MAIN only, the one whose parameter count is negative.
        f->useMark = t.params < 0 ? 1 : 0;
    }
    m->commonList = qNew<qGlobalVarList>();
    m->commonList->init(0);
    m->status = 1;
    // Nothing here keeps hold of the module, so releasing it falls to the caller.
    return m;
}

}  // namespace tasm
