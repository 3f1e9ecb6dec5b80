// Programs of the language made from a seed, for the tests that compile
// the same text two ways and compare: functions with bodies of assignments,
// IF, FOR, REPEAT, WHILE and string joins, calls of functions defined
// before and after the call, and the same programs broken by stray, dropped
// and doubled tokens.
#pragma once

#include <string>

#include "compile_test_util.h"

namespace {

class Generator {
public:
    explicit Generator(unsigned seed) : seed_(seed) {}

    int next(int n)
    {
        seed_ = seed_ * 1103515245u + 12345u;
        return static_cast<int>((seed_ >> 16) % static_cast<unsigned>(n));
    }

    // Numeric names and string names apart, so that most programs type.
    std::string name() { return std::string(1, "abktxy"[next(6)]) + (next(3) ? "" : std::to_string(next(4))); }
    std::string text() { return std::string(next(2) ? "s" : "label") + (next(3) ? "" : std::to_string(next(4))); }

    std::string number(int depth)
    {
        static const char* ops[] = {" + ", " - ", " * ", " / ", " ^ "};
        std::string e;
        switch (next(depth > 2 ? 3 : 7)) {
        case 0: e = std::to_string(next(100)); break;
        case 1: e = std::to_string(next(10)) + "." + std::to_string(next(10)); break;
        case 2: e = name(); break;
        case 3: e = "(" + number(depth + 1) + ")"; break;
        case 4: e = "h" + std::to_string(next(3)) + "(" + number(depth + 1) + ", " + number(depth + 1) + ")"; break;
        case 5: e = "-" + name(); break;
        default: e = "ABS(" + number(depth + 1) + ")"; break;
        }
        for (int k = depth < 3 ? next(3) : 0; k > 0; --k)
            e += ops[next(5)] + number(depth + 2);
        return e;
    }

    std::string string(int depth)
    {
        std::string e;
        switch (next(depth > 2 ? 2 : 3)) {
        case 0: e = "\"s" + std::to_string(next(10)) + "\""; break;
        case 1: e = text(); break;
        default: e = "NUMTOSTR(" + number(depth + 1) + ")"; break;
        }
        for (int k = depth < 3 ? next(3) : 0; k > 0; --k)
            e += " & " + string(depth + 2);
        return e;
    }

    std::string condition()
    {
        static const char* rel[] = {" > ", " < ", " >= ", " <= ", " = ", " <> "};
        std::string c = next(4) ? number(1) + rel[next(6)] + number(1) : string(1) + " <> " + string(1);
        if (!next(4))
            c = "(" + c + ")" + (next(2) ? " and " : " or ") + "(" + number(1) + " > 0)";
        return c;
    }

    // Lines of one function body at the given indentation (two spaces a
    // block level, turned into the block codes by blockText).
    void body(std::string& out, const std::string& indent, int depth)
    {
        for (int n = 2 + next(6); n > 0; --n) {
            switch (next(depth > 1 ? 4 : 9)) {
            case 0:
            case 1: out += indent + name() + " = " + number(0) + "\n"; break;
            case 2: out += indent + (next(2) ? name() + " += " + number(0) : text() + " = " + string(0)) + "\n"; break;
            case 3: out += indent + "IF " + condition() + " THEN " + name() + " = " + number(0) + "\n"; break;
            case 4:
                out += indent + "IF " + condition() + " THEN\n";
                body(out, indent + "  ", depth + 1);
                if (next(2)) {
                    out += indent + "ELSE\n";
                    body(out, indent + "  ", depth + 1);
                }
                break;
            case 5:
                out += indent + "FOR " + name() + " = 1 TO " + std::to_string(1 + next(9)) + "\n";
                body(out, indent + "  ", depth + 1);
                break;
            case 6:
                out += indent + "REPEAT\n";
                body(out, indent + "  ", depth + 1);
                out += indent + "UNTIL " + condition() + "\n";
                break;
            case 7: out += indent + "WHILE " + condition() + " DO " + name() + " = " + number(0) + "\n"; break;
            default: out += indent + "PRINTLN " + string(0) + "\n"; break;
            }
        }
    }

    std::string program()
    {
        std::string out;
        for (int f = 0; f < 3; ++f)
            out += "FUNCTION h" + std::to_string(f) + "(x, y)\n  RETURN x * y + " + std::to_string(f) + "\n";
        for (int f = 1 + next(3); f > 0; --f) {
            out += "FUNCTION g" + std::to_string(f) + "(a, b)\n";
            body(out, "  ", 0);
            out += "  RETURN " + number(0) + "\n";
        }
        body(out, "", 0);
        return blockText(out);
    }

    // Functions that call each other before and after their definitions
    // and are called by the main program ahead of them, with numbers and
    // strings as arguments, string results, variables left unused, read
    // before they are set, or given values of two types: programs whose
    // inference takes more than one pass.
    std::string forwardProgram()
    {
        const int functions = 2 + next(4);
        auto call = [&](int depth) {
            const int f = next(functions);
            std::string args = next(3) ? number(depth + 1) : string(depth + 1);
            args += ", " + (next(2) ? number(depth + 1) : string(depth + 1));
            return "f" + std::to_string(f) + "(" + args + ")";
        };
        std::string out;
        for (int n = 1 + next(4); n > 0; --n) {
            switch (next(5)) {
            case 0: out += name() + " = " + call(0) + "\n"; break;
            case 1: out += text() + " = NUMTOSTR(" + call(0) + ")\n"; break;
            case 2: out += "PRINTLN " + call(0) + "\n"; break;
            case 3: out += name() + " = " + name() + " + 1\n"; break;
            default: out += "IF " + condition() + " THEN " + name() + " = " + call(1) + "\n"; break;
            }
        }
        for (int f = 0; f < functions; ++f) {
            out += "FUNCTION f" + std::to_string(f) + "(p, q)\n";
            if (next(2))
                out += "  " + name() + " = " + call(1) + "\n";
            body(out, "  ", 1);
            if (next(3))
                out += "  unused" + std::to_string(next(3)) + " = " + number(0) + "\n";
            switch (next(4)) {
            case 0: out += "  RETURN p & q\n"; break;
            case 1: out += "  RETURN " + string(0) + "\n"; break;
            case 2: out += "  RETURN p + " + number(0) + "\n"; break;
            default: out += "  RETURN " + number(0) + "\n"; break;
            }
        }
        body(out, "", 1);
        return blockText(out);
    }

    // The program with a few tokens dropped, doubled or put in by chance:
    // syntax errors anywhere, with the recovery that follows them.
    std::string broken(const std::string& text)
    {
        static const char* stray[] = {")", "(", ",", "=", "+", "THEN", "ELSE", "UNTIL", "\n", "\x14", "\x15",
                                      ";", "]", "FOR", "IF", "1", "x", "\"", "..", "$", "@", "%", "\\\n"};
        std::string out = text;
        for (int k = 1 + next(4); k > 0; --k) {
            const std::size_t at = static_cast<std::size_t>(next(static_cast<int>(out.size()) + 1));
            switch (next(3)) {
            case 0: out.insert(at, std::string(" ") + stray[next(sizeof stray / sizeof stray[0])] + " "); break;
            case 1: out.erase(at, static_cast<std::size_t>(1 + next(4))); break;
            default: out.insert(at, out.substr(at, static_cast<std::size_t>(1 + next(6)))); break;
            }
        }
        return out;
    }

private:
    unsigned seed_;
};

}  // namespace
