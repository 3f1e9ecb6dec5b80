// The actions of the grammar's rules, keyed by rule number. Only the state
// that the lexer and the parse driver read is kept here so far: the
// recovery level, the statement keyword that lets ELSE, WHILE and UNTIL
// continue a statement on the next line, the constant being declared and
// the formal expression being parsed.
#include "compiler/qparser.h"
#include "compiler/qtoken.h"

void runRuleAction(qParser& p, int rule, qParseValue* /*rhs*/)
{
    switch (rule) {
    // constKeyword : CONST
    case 82:
        p.declaringConstant = 1;
        break;
    // constDeclaration
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
        p.declaringConstant = 0;
        break;

    // ifStatement : ifHead ; elseMark
    case 88:
    case 89:
        p.lastStatementKeyword = 0;
        break;
    // ifHead
    case 93:
        p.lastStatementKeyword = TOK_IF;
        break;
    // whereStatement : whereHead ; whereElseMark
    case 98:
    case 99:
        p.lastStatementKeyword = 0;
        break;
    // whereHead
    case 103:
        p.lastStatementKeyword = TOK_WHERE;
        break;
    // repeatWhileStatement, repeatUntilStatement
    case 163:
    case 164:
        p.lastStatementKeyword = 0;
        break;
    // repeatHead
    case 166:
        p.lastStatementKeyword = TOK_REPEAT;
        break;

    // integMark, defintMark, derivMark, rootMark
    case 597:
    case 599:
    case 601:
    case 603:
        p.inFormalExpression = 1;
        break;
    // integHead, defintHead, derivHead, rootHead
    case 598:
    case 600:
    case 602:
    case 604:
        p.inFormalExpression = 0;
        break;

    // closeParen, closeBracket, closeBrace, semicolon, newline
    case 801:
    case 802:
    case 803:
    case 804:
    case 805:
        p.recoveryLevel = 0;
        break;

    default:
        break;
    }
}
