// Helpers shared by the compiler tests: a parser over a string.
#pragma once

#include <string>
#include <vector>

#include "compiler/qcharsource.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "compiler/qtoken.h"

struct LexedToken {
    int token;
    std::string text;  // symbol text of names and literals
    int line;          // tokenLine when the token was returned
};

class ParserHarness {
public:
    explicit ParserHarness(std::string text, std::string moduleName = std::string())
        : source(std::move(text)), log(std::move(moduleName)),
          parser(&source, &log, nullptr, nullptr, nullptr, 0)
    {
        resetLexer(parser);
    }

    std::vector<LexedToken> lexAll()
    {
        std::vector<LexedToken> out;
        for (int guard = 0; guard < 100000; ++guard) {
            parser.tokenValue.symbol = nullptr;
            int t = nextToken(parser);
            std::string text;
            if (t == TOK_NAME || t == TOK_DOTTED_NAME || t == TOK_FUNCTION_REF || t == TOK_REAL ||
                t == TOK_IMAGINARY || t == TOK_INTEGER || t == TOK_STRING)
                text = parser.tokenValue.symbol && parser.tokenValue.symbol->name ? parser.tokenValue.symbol->name : "?";
            out.push_back({t, text, parser.tokenLine});
            if (t == 0)
                break;
        }
        return out;
    }

    std::vector<int> tokens()
    {
        std::vector<int> out;
        for (const auto& t : lexAll())
            out.push_back(t.token);
        return out;
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            out.push_back(e.text);
        return out;
    }

    // The first call parses as the first pass (names are declared there);
    // later calls parse as inference passes over the same tables.
    int parse()
    {
        parser.firstPass = parses++ == 0 ? 1 : 0;
        parser.lastPass = 0;
        resetLexer(parser);
        int result = parseProgram(parser);
        parser.firstPass = 0;
        return result;
    }

    int parses = 0;

    qStringCharSource source;
    qMessageLog log;
    qParser parser;
};
