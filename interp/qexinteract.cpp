// The executor's meeting points with the user, the window and the program's
// documents: output into the Draft, the Input text, the input dialog, the
// popup menu, the file dialogs; and the nested runs that keep the window
// alive while native code waits for a program function.
#include "interp/qexecutor.h"

#include "output/qprogramoutput.h"
#include "foundation/qmessage.h"
#include "interp/qalloc.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qinputcursor.h"
#include "interp/qstatementwrite.h"
#include "platform/qui.h"
#include "platform/qwin1252.h"
#include "values/qreadpoll.h"
#include "values/qruntimeerror.h"
#include "values/qvalueio.h"
#include "values/qworkpoll.h"

#include <cfenv>
#include <cstdint>
#include <sstream>
#include <vector>

#include <pthread.h>

namespace {

// The item of source position i among n operands (0 the deepest); null
// when it is missing.
qVar* operandAt(qExecutor& ex, int n, int i) { return ex.operandStack->peek(n - 1 - i); }
bool operandMissing(qExecutor& ex, int n, int i) { return ex.operandStack->top - (n - 1 - i) < 0; }

// A new scalar of the variable's own type (Real when it has none) becomes
// its value, so that reading and asking can define it.
void defineEmptyScalar(qExecutor& ex, qVar* v, int fallbackType = VT_REAL) {
    qVar* fresh = qVar::allocate();
    if (!fresh) {
        ex.errorCode = RTE_OUT_OF_MEMORY;
        return;
    }
    int t = v->type > 0 ? v->type : fallbackType;
    fresh->initShaped(VK_VARIABLE, t, 0, nullptr, &ex.errorCode);
    if (fresh->data) {
        uint8_t kind = v->kind;
        v->takeOver(*fresh);
        v->kind = kind == VK_NONE ? static_cast<uint8_t>(VK_VARIABLE) : kind;
    }
    qVar::destroy(fresh);
}

// The Input text as a read sees it: every step of the cursor (a scan to a
// number or over blanks, a number or a word taken) counts as a byte of a
// data file's read does (values/qreadpoll.h), so that a long read asks
// whether to stop as it goes; the steps are told in batches. A read the
// poll stopped ends as at the end of the text, and the statement learns
// why from qReadPollTakeStop(); the cursor itself moves no further.
class StoppableInput final : public qInputCursor {
public:
    explicit StoppableInput(qInputCursor& in) : in_(in) {}

    void skipBlanks(bool acrossLines) override {
        if (!stop()) in_.skipBlanks(acrossLines);
    }
    int skipToNumber() override { return stop() ? 0 : in_.skipToNumber(); }
    int skipToDigit() override { return stop() ? 0 : in_.skipToDigit(); }
    void readNumber(double* value) override {
        if (!stop()) in_.readNumber(value);
    }
    void readChar(char* c) override {
        if (stop()) *c = '0';
        else in_.readChar(c);
    }
    void readWord(std::string& word) override {
        if (!stop()) in_.readWord(word);
    }
    void readRestOfLine(std::string& text) override {
        if (!stop()) in_.readRestOfLine(text);
    }
    bool atEnd() const override { return stopped_ || in_.atEnd(); }

    void seekRead(long line, long column) override { in_.seekRead(line, column); }
    void nextReadLine() override {
        if (!stop()) in_.nextReadLine();
    }
    long cursorLine() const override { return in_.cursorLine(); }
    long cursorColumn() const override { return in_.cursorColumn(); }
    long lineCount() const override { return in_.lineCount(); }
    long lineLength(long line) const override { return in_.lineLength(line); }

    bool stopped() const { return stopped_; }

private:
    // Steps told to the read poll at once.
    static constexpr unsigned kBatch = 64;
    bool stop() {
        if (--left_ != 0) return stopped_;
        left_ = kBatch;
        return stopped_ = stopped_ || qReadPollSteps(kBatch);
    }

    qInputCursor& in_;
    unsigned left_ = kBatch;
    bool stopped_ = false;
};

// A read from the Input text that a Stop ends leaves every variable as it
// was and the read cursor where it stood: the values are read through the
// statement's writes (qStatementWrite), into copies that take the
// variables' places when the read ends otherwise (also after an error,
// which keeps what was read before it), as a read of a data file does.
class InputRead {
public:
    InputRead(qExecutor& ex, qInputCursor& in)
        : ex_(ex), in_(in), text_(in), line_(in.cursorLine()), column_(in.cursorColumn()), writes_(ex) {}

    qInputCursor& text() { return text_; }
    // The record the read of `v` writes into; null, with a user break, when
    // a Stop came while its old value was copied.
    qVar* into(qVar* v) {
        qVar* r = writes_.into(v);
        if (!r) stop();
        return r;
    }
    // Runs read(), the statement's reading through into(); memory that
    // refuses what it reads into the copies (a word longer than the string
    // it replaces) starts it again where it began, into the variables
    // themselves (qStatementWrites::run).
    template <class Read> void run(Read read) {
        writes_.run(read, [&] { in_.seekRead(line_, column_); });
    }
    // True once the read was stopped (then a user break).
    bool stopped() {
        if (text_.stopped() || qWorkPollAfter(0)) stop();
        return ex_.errorCode == RTE_USER_BREAK;
    }
    // The end of the statement: a stopped read puts the cursor back and
    // drops what it read; otherwise the copies take their variables' places.
    void finish() {
        if (qReadPollTakeStop()) stop();
        if (stopped()) {
            in_.seekRead(line_, column_);
            return;
        }
        writes_.finish(true);
    }

private:
    void stop() {
        ex_.errorCode = RTE_USER_BREAK;
        ex_.errorVarName = nullptr;
    }

    qExecutor& ex_;
    qInputCursor& in_;
    StoppableInput text_;
    long line_, column_;
    qStatementWrites writes_;
};

qInputCursor* inputOf(qExecutor& ex) {
    qInputCursor* in = ex.inputEditorRef ? *ex.inputEditorRef : nullptr;
    if (!in) {
        ex.errorCode = RTE_FILE_OPEN;
        ex.errorVarName = "Input";
    }
    return in;
}

// Checks a scalar operand of the wanted type: 36, 26, 8, 25 in that order.
bool checkScalar(qExecutor& ex, qVar* v, bool missing, bool wantString) {
    if (missing || !v) {
        ex.errorCode = RTE_STACK;
        return false;
    }
    if (!v->data) {
        ex.fail(RTE_UNDEFINED_VARIABLE, v);
        return false;
    }
    if (v->rank != 0) {
        ex.fail(RTE_DIMENSION, v);
        return false;
    }
    bool ok = wantString ? v->type == VT_STRING : (v->type == VT_INTEGER || v->type == VT_REAL);
    if (!ok) {
        ex.fail(RTE_TYPE, v);
        return false;
    }
    return true;
}

// The checks of a dialog's or menu's n arguments, each made over all of
// them before the next: present (36), defined (26), of its type (25: a
// String where wantString[i], else Real), of its rank (8: at most
// maxRank[i], or exactly 2 where maxRank[i] is -2). Each names the argument.
bool checkDialogArgs(qExecutor& ex, int n, const bool* wantString, const int* maxRank) {
    for (int i = 0; i < n; ++i)
        if (operandMissing(ex, n, i) || !operandAt(ex, n, i)) {
            ex.errorCode = RTE_STACK;
            return false;
        }
    for (int i = 0; i < n; ++i)
        if (!operandAt(ex, n, i)->data) {
            ex.fail(RTE_UNDEFINED_VARIABLE, operandAt(ex, n, i));
            return false;
        }
    for (int i = 0; i < n; ++i) {
        const qVar* v = operandAt(ex, n, i);
        if (wantString[i] ? v->type != VT_STRING : (v->type != VT_INTEGER && v->type != VT_REAL)) {
            ex.fail(RTE_TYPE, v);
            return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        const qVar* v = operandAt(ex, n, i);
        if (maxRank[i] == -2 ? v->rank != 2 : v->rank > maxRank[i]) {
            ex.fail(RTE_DIMENSION, v);
            return false;
        }
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------ output

void qExecutor::printItems(int n, int mode) {
    if (n < 0) n = 0;
    if (errorCode > RTE_LAST_WARNING) {
        operandStack->popN(n);
        return;
    }
    errorVarName = nullptr;
    std::ostringstream out;
    qApplyOutSettings(out, outFormat, outPrecision);
    bool undefinedSeen = false;
    for (int i = 0; i < n; ++i) {
        qVar* v = operandAt(*this, n, i);
        if (operandMissing(*this, n, i) || !v) {
            errorCode = RTE_STACK;
            break;
        }
        if (!v->data) {
            if (!undefinedSeen) fail(RTE_UNDEFINED_VARIABLE, v);
            undefinedSeen = true;
            continue;
        }
        v->writeText(out, &outWidth, &outZero);
    }
    if (mode >= 1) out << '\n';
    if (mode == 2) out << '\f';
    operandStack->popN(n);
    // An array's text is written in paced blocks: a PRINT that a Stop ended
    // part way writes nothing (the break is reported at its line).
    if (qWorkPollAfter(0)) return;
    if (outputDocument) {
        // All of it: a long PRINT is not cut at a buffer's size.
        const std::string text = out.str();
        // Laying the text out is the document's work, not the program's.
        qMemWindowScope window;
        outputDocument->appendProgramText(text.data(), text.size());
    }
}

namespace {
constexpr int kMaxViewItems = 16;

void collectViewItems(qExecutor& ex, int n, int per, qVar** tables[], int& count) {
    count = n;
    if (n > 0 && ex.operandStack->top - (per * n - 1) < 0) {
        ex.errorCode = RTE_STACK;
        ex.operandStack->popN(per * n);
        count = -1;
        return;
    }
    if (n > kMaxViewItems) {
        ex.operandStack->popN(per * (n - kMaxViewItems));
        count = n = kMaxViewItems;
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < per; ++k) tables[k][i] = ex.operandStack->peek(per * n - 1 - (per * i + k));
}

// The names the output writes where it cannot show a graph or table: each
// variable's reported name, "?" for one without a name, null for an omitted
// operand.
void nameViewItems(qVar** tables[], const char** names[], int per, int count) {
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < per; ++k) {
            const qVar* v = tables[k][i];
            const char* name = v ? v->reportName() : nullptr;
            names[k][i] = v ? (name ? name : "?") : nullptr;
        }
}
}  // namespace

void qExecutor::outputGraph(int n) {
    if (n < 0) n = 0;
    qVar* t0[kMaxViewItems] = {};
    qVar* t1[kMaxViewItems] = {};
    qVar* t2[kMaxViewItems] = {};
    qVar* t3[kMaxViewItems] = {};
    qVar** tables[4] = {t0, t1, t2, t3};
    int count = 0;
    collectViewItems(*this, n, 4, tables, count);
    if (count < 0) return;
    if (outputDocument && errorCode <= RTE_LAST_WARNING) {
        qVar* const* const view[4] = {t0, t1, t2, t3};
        const char* n0[kMaxViewItems] = {};
        const char* n1[kMaxViewItems] = {};
        const char* n2[kMaxViewItems] = {};
        const char* n3[kMaxViewItems] = {};
        const char** names[4] = {n0, n1, n2, n3};
        nameViewItems(tables, names, 4, count);
        const char* const* const nameView[4] = {n0, n1, n2, n3};
        qMemWindowScope window;
        outputDocument->appendProgramGraph(view, nameView, count);
    }
    operandStack->popN(4 * count);
}

void qExecutor::outputTable(int n) {
    if (n < 0) n = 0;
    qVar* t0[kMaxViewItems] = {};
    qVar* t1[kMaxViewItems] = {};
    qVar** tables[2] = {t0, t1};
    int count = 0;
    collectViewItems(*this, n, 2, tables, count);
    if (count < 0) return;
    if (outputDocument && errorCode <= RTE_LAST_WARNING) {
        qVar* const* const view[2] = {t0, t1};
        const char* n0[kMaxViewItems] = {};
        const char* n1[kMaxViewItems] = {};
        const char** names[2] = {n0, n1};
        nameViewItems(tables, names, 2, count);
        const char* const* const nameView[2] = {n0, n1};
        qMemWindowScope window;
        outputDocument->appendProgramTable(view, nameView, count);
    }
    operandStack->popN(2 * count);
}

// ------------------------------------------------------------ Input text

void qExecutor::seekInput() {
    qInputCursor* in = inputOf(*this);
    if (in && errorCode <= RTE_LAST_WARNING) {
        errorVarName = nullptr;
        qVar* line = operandAt(*this, 2, 0);
        qVar* column = operandAt(*this, 2, 1);
        bool ok = checkScalar(*this, line, operandMissing(*this, 2, 0), false) &&
                  checkScalar(*this, column, operandMissing(*this, 2, 1), false);
        if (ok) {
            double l = line->data->realValue();
            double c = column->data->realValue();
            if (l != static_cast<double>(static_cast<long>(l))) fail(RTE_FILE_POSITION, line);
            else if (c != static_cast<double>(static_cast<long>(c))) fail(RTE_FILE_POSITION, column);
            else in->seekRead(static_cast<long>(l) - 1, static_cast<long>(c) - 1);
        }
    }
    operandStack->popN(2);
}

void qExecutor::readInput(int n) {
    qInputCursor* cursor = inputOf(*this);
    if (cursor && errorCode <= RTE_LAST_WARNING) {
        errorVarName = nullptr;
        InputRead read(*this, *cursor);
        qInputCursor& in = read.text();
        read.run([&] {
            for (int i = 0; i < n && errorCode <= RTE_LAST_WARNING; ++i) {
                qVar* operand = operandAt(*this, n, i);
                if (operandMissing(*this, n, i) || !operand) {
                    errorCode = RTE_STACK;
                    break;
                }
                qVar* v = read.into(operand);
                if (!v) break;
                if (!v->data) defineEmptyScalar(*this, v);
                if (!v->data) break;
                v->data->readText(v->dims, in);
                v->markChanged();
                if (read.stopped()) break;
                if (in.atEnd()) fail(RTE_FILE_READ, operand);
            }
        });
        read.finish();
    }
    operandStack->popN(n);
}

void qExecutor::readInputTable(int n) {
    qInputCursor* cursor = inputOf(*this);
    if (cursor && errorCode <= RTE_LAST_WARNING) {
        errorVarName = nullptr;
        uint32_t rows = 1;
        for (int i = n - 1; i >= 0; --i) {
            qVar* v = operandAt(*this, n, i);
            if (operandMissing(*this, n, i) || !v) {
                errorCode = RTE_STACK;
                break;
            }
            if (!v->data) {
                fail(RTE_UNDEFINED_VARIABLE, v);
                break;
            }
            if (v->rank > 2) {
                fail(RTE_DIMENSION, v);
                break;
            }
            if (v->rank > 0 && v->dims[0] > rows) rows = v->dims[0];
        }
        InputRead read(*this, *cursor);
        qInputCursor& in = read.text();
        read.run([&] {
            // The columns' records; a variable named twice is read into one,
            // row after row as in place.
            // (Those of a table of a few columns stand here: a READTAB asks
            // memory for nothing but its copies.)
            qVar* few[8] = {};
            std::vector<qVar*> many;
            if (n > 8) many.assign(static_cast<std::size_t>(n), nullptr);
            qVar** columns = n > 8 ? many.data() : few;
            for (int i = 0; i < n && errorCode <= RTE_LAST_WARNING; ++i) {
                qVar* v = operandAt(*this, n, i);
                for (int j = 0; j < i && !columns[i]; ++j)
                    if (operandAt(*this, n, j) == v) columns[i] = columns[j];
                if (!columns[i]) columns[i] = read.into(v);
                if (!columns[i]) break;
                columns[i]->markChanged();
            }
            for (uint32_t j = 0; j < rows && errorCode <= RTE_LAST_WARNING; ++j) {
                for (int i = 0; i < n && errorCode <= RTE_LAST_WARNING; ++i) {
                    qVar* v = columns[i];
                    const uint32_t length = v->rank == 0 ? 1 : v->dims[0];
                    if (j >= length) continue;
                    bool lineEnded = false;
                    if (v->rank < 2) {
                        v->data->readTextAt(static_cast<int>(j), in);
                        in.skipBlanks(false);
                    } else {
                        qData* row = v->data->elementAt(j);
                        for (uint32_t k = 0; row && k < v->dims[1]; ++k) {
                            row->readTextAt(static_cast<int>(k), in);
                            in.skipBlanks(false);
                            if (in.cursorColumn() >= in.lineLength(in.cursorLine())) {
                                lineEnded = true;
                                break;
                            }
                        }
                    }
                    if (read.stopped()) break;
                    if (in.atEnd()) {
                        fail(RTE_FILE_READ, operandAt(*this, n, i));
                        break;
                    }
                    if (lineEnded) break;
                }
                if (errorCode > RTE_LAST_WARNING) break;
                in.nextReadLine();
                if (read.stopped()) break;
                const long line = in.cursorLine();
                if (line >= in.lineCount() ||
                    (line == in.lineCount() - 1 && in.cursorColumn() >= in.lineLength(line)))
                    break;
            }
        });
        read.finish();
    }
    operandStack->popN(n);
}

void qExecutor::readInputLine() {
    qInputCursor* cursor = inputOf(*this);
    if (cursor && errorCode <= RTE_LAST_WARNING) {
        errorVarName = nullptr;
        qVar* v = operandStack->peek();
        if (!v) {
            cursor->nextReadLine();
        } else {
            if (!v->data) defineEmptyScalar(*this, v, VT_STRING);
            if (v->data && v->type != VT_STRING) {
                fail(RTE_TYPE, v);
            } else if (v->data && v->rank == 0) {
                // One line into one string: nothing to stop.
                v->data->readString(v->dims, *cursor);
                v->markChanged();
                if (cursor->atEnd()) fail(RTE_FILE_READ, v);
            } else if (v->data) {
                // An array's lines, one an element.
                InputRead read(*this, *cursor);
                qInputCursor& in = read.text();
                read.run([&] {
                    if (qVar* into = read.into(v)) {
                        into->data->readString(into->dims, in);
                        into->markChanged();
                        if (!read.stopped() && in.atEnd()) fail(RTE_FILE_READ, v);
                    }
                });
                read.finish();
            }
        }
    }
    operandStack->pop();
}

int32_t qExecutor::isInputAtEnd() {
    qInputCursor* in = inputOf(*this);
    if (!in) return 0;
    const long line = in->cursorLine();
    if (line >= in->lineCount()) return 1;
    if (line == in->lineCount() - 1 && in->cursorColumn() >= in->lineLength(line)) return 1;
    return 0;
}

// ------------------------------------------------------------ dialogs

void qExecutor::inputDialog(int n) {
    if (n < 0) n = 0;
    const int items = 2 * n;
    if (errorCode > RTE_LAST_WARNING) {
        operandStack->popN(items);
        return;
    }
    errorVarName = nullptr;
    // Checks from the last pair to the first.
    for (int p = n - 1; p >= 0 && errorCode <= RTE_LAST_WARNING; --p) {
        qVar* v = operandAt(*this, items, 2 * p + 1);
        qVar* prompt = operandAt(*this, items, 2 * p);
        if (operandMissing(*this, items, 2 * p + 1) || !v) {
            errorCode = RTE_STACK;
            break;
        }
        if (v->rank > 1) {
            fail(RTE_DIMENSION, v);
            break;
        }
        if (!v->data) defineEmptyScalar(*this, v);
        if (errorCode > RTE_LAST_WARNING) break;
        if (operandMissing(*this, items, 2 * p) || !prompt) {
            errorCode = RTE_STACK;
            break;
        }
        if (!prompt->data) fail(RTE_UNDEFINED_VARIABLE, prompt);
        else if (prompt->type != VT_STRING) fail(RTE_TYPE, prompt);
        else if (prompt->rank != 0) fail(RTE_DIMENSION, prompt);
    }
    for (int p = 0; p < n && errorCode <= RTE_LAST_WARNING; ++p) {
        qVar* v = operandAt(*this, items, 2 * p + 1);
        qVar* prompt = operandAt(*this, items, 2 * p);
        qVar* text = qVar::allocate();
        if (!text) {
            errorCode = RTE_OUT_OF_MEMORY;
            break;
        }
        text->initShaped(VK_VARIABLE, VT_STRING, 0, nullptr, &errorCode);
        if (!text->data) {
            qVar::destroy(text);
            break;
        }
        // A zero threshold of 1 lies above the 0.9 up to which numbers are
        // shown as 0: the proposed answer shows the value as it is.
        const double noZero = 1.0;
        std::string answer;
        try {
            v->data->formatToString(v->dims, *text->data, outPrecision, v->rank == 0 ? 1 : 0, outFormat, &noZero);
            answer = text->data->stringValue();
        } catch (...) {
            // Memory the text could not have: the run ends at the statement.
            qVar::destroy(text);
            throw;
        }
        qVar::destroy(text);
        bool ok;
        {
            qMemWindowScope window;
            ok = qUI().inputText(prompt->data->stringValue(), std::string(), answer, 256, nullptr);
        }
        if (!ok) {
            errorCode = RTE_USER_BREAK;
            break;
        }
        v->parseText(answer);
    }
    {
        qMemWindowScope window;
        if (outputDocument) outputDocument->updateNow();
        if (reportDocument) reportDocument->updateNow();
    }
    operandStack->popN(items);
}

void qExecutor::menuHandler() {
    if (errorCode > RTE_LAST_WARNING) {
        operandStack->popN(3);
        return;
    }
    errorVarName = nullptr;
    qVar* x = operandAt(*this, 3, 0);
    qVar* y = operandAt(*this, 3, 1);
    qVar* items = operandAt(*this, 3, 2);
    static const bool kStrings[3] = {false, false, true};
    static const int kRanks[3] = {0, 0, 1};
    const bool ok = checkDialogArgs(*this, 3, kStrings, kRanks);
    if (ok) {
        std::vector<std::string> entries;
        if (items->rank == 0) {
            entries.push_back(items->data->stringValue());
        } else {
            for (uint32_t i = 0; i < items->dims[0]; ++i) entries.push_back(items->data->stringAt(i));
        }
        int32_t& field = menuChoiceField();
        field = -1;
        qMemWindowScope window;
        const int choice = qUI().popupMenu(static_cast<int>(x->data->realValue()),
                                           static_cast<int>(y->data->realValue()), entries, nullptr);
        // What the window's command handler does with the chosen command.
        if (choice >= 0 && field < 0) field = choice + 1;
    }
    operandStack->popN(3);
}

namespace {

// What error 10 of FOPENDLG and FSAVEDLG names in place of a variable.
const char kUnnamableChoice[] = "the chosen name holds a character Windows-1252 lacks";

}  // namespace

void qExecutor::fileDialogHandler(bool save) {
    std::string path;
    if (errorCode <= RTE_LAST_WARNING) {
        errorVarName = nullptr;
        qVar* title = operandAt(*this, 3, 0);
        qVar* name = operandAt(*this, 3, 1);
        qVar* filters = operandAt(*this, 3, 2);
        static const bool kStrings[3] = {true, true, true};
        static const int kRanks[3] = {0, 0, -2};
        bool ok = checkDialogArgs(*this, 3, kStrings, kRanks);
        // A row needs its description and its pattern: one column would be
        // read past its end.
        if (ok && filters->dims[1] < 2) {
            fail(RTE_DIMENSION, filters);
            ok = false;
        }
        if (ok) {
            std::vector<qFileFilter> list;
            for (uint32_t i = 0; i < filters->dims[0]; ++i) {
                qData* row = filters->data->elementAt(i);
                if (!row) continue;
                list.push_back(qFileFilter{row->stringAt(0), row->stringAt(1)});
            }
            // The dialog takes and gives names as the system spells them;
            // the program holds 1252.
            std::string proposed, chosen;
            bool accepted = false;
            if (qHoldsLackedChar(name->data->stringValue())) {
                // A proposed name holding a character 1252 lacks is refused
                // before the dialog shows; the result is empty.
                refuseName(name->data->stringValue(), "name");
            } else {
                if (!qNameToSystem(name->data->stringValue(), proposed)) proposed.clear();
                qMemWindowScope window;
                accepted = qUI().fileDialog(save ? qFileDialogKind::Save : qFileDialogKind::Open,
                                            title->data->stringValue(), proposed, list, chosen, nullptr);
            }
            // A choice no 1252 text can name is refused with its reason,
            // the result empty as for a cancel: a replacement character
            // would make the program open another file.
            if (accepted && !qNameFromSystem(chosen, path)) {
                path.clear();
                errorCode = RTE_FILE_OPEN;
                errorVarName = kUnnamableChoice;
            }
        }
    }
    operandStack->popN(3);
    // The expression gets its string in every case: empty when cancelled or
    // after an error.
    qVar* r = qVar::allocate();
    if (!r) {
        errorCode = RTE_OUT_OF_MEMORY;
        return;
    }
    int e = 0;
    r->initShaped(VK_VARIABLE, VT_STRING, 0, nullptr, &e);
    if (!r->data) {
        qVar::destroy(r);
        errorCode = RTE_OUT_OF_MEMORY;
        return;
    }
    try {
        r->data->setString(path);
    } catch (...) {
        qVar::destroy(r);
        throw;
    }
    if (!operandStack->push(r)) {
        qVar::destroy(r);
        errorCode = RTE_STACK;
    }
}

// ------------------------------------------------------------ nested runs

namespace {

// Arms the first deadline of a nested run, or asks for a poll when the
// slice that is running has already passed its own.
// The first deadline of a nested run: ticks after it starts.
constexpr int64_t kNestedFirstDeadline = 250;

// A nested run sits on the native stack above the native code that asked
// for it (a library calling back, a numerical routine evaluating): a chain
// of them (program, library, callback, library, ...) grows that stack with
// every turn, which the recursion budget of program calls never sees. Each
// nested run therefore wants this much of the thread's stack still free
// for itself and the native frames above it, else it ends with "Stack error".
constexpr uintptr_t kNestedStackReserve = uintptr_t{1} << 20;

// The lowest address of this thread's stack (0 when it cannot be told).
uintptr_t stackFloor() {
    thread_local const uintptr_t floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t{0};
        void* low = nullptr;
        std::size_t size = 0;
        const bool ok = pthread_attr_getstack(&attr, &low, &size) == 0;
        pthread_attr_destroy(&attr);
        return ok ? reinterpret_cast<uintptr_t>(low) : uintptr_t{0};
    }();
    return floor;
}

bool nativeStackLow() {
    const uintptr_t floor = stackFloor();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return floor != 0 && here < floor + kNestedStackReserve;
}

void armDeadline(qExecutor& ex) {
    const int64_t now = ex.clock->now();
    if (ex.sliceDeadline == 0) {
        ex.sliceDeadline = now + kNestedFirstDeadline;
    } else if (now >= ex.sliceDeadline) {
        ex.sliceDeadline = 0;
        ex.pollRequest = 1;
    }
}

void pumpOne(qExecutor& ex) {
    // The window's events handled here are its own work, not the run's.
    qMemWindowScope window;
    if (ex.host) ex.host->pumpOneMessage();
    // Whatever the dispatched message computed is not the program's fault.
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Removes the instances that an error or a break left above the entry
// instance and makes it current again.
void returnTo(qExecutor& ex, qExFunction* entry) {
    while (ex.currentInstance != entry) {
        qExFunction* f = ex.currentInstance;
        if (!f) {
            ex.currentInstance = ex.inspectedInstance = entry;
            ex.loadRegisters();
            return;
        }
        f->leave();
        qExFunction* caller = f->caller;
        f->caller = nullptr;
        if (f->isRecursionCopy()) ex.dropRecursionCopy(f);
        else f->borrowed = 0;
        ex.currentInstance = ex.inspectedInstance = caller;
        if (caller) {
            if (caller->routeModule) ex.currentModule = caller->routeModule;
            ex.loadRegisters();
        }
    }
}

}  // namespace

void qExecutor::runNested(double* points, uint32_t count, int* err) {
    qExFunction* entry = currentInstance;
    if (!entry || !entry->formalArgument || !entry->formalArgument->data || !entry->formalArgument->dims) {
        *err = RTE_INTERNAL;
        return;
    }
    if (nativeStackLow()) {
        *err = RTE_STACK;
        return;
    }
    // The status flags of the routine that called us stay its own.
    std::fexcept_t outerFlags;
    std::fegetexceptflag(&outerFlags, FE_ALL_EXCEPT);
    qVar* arg = entry->formalArgument;
    arg->dims[0] = count;
    arg->data->adoptRealData(points);
    armDeadline(*this);
    bool evaluated = false;
    for (;;) {
        int state = 0;
        const int r = execute(0, &state);
        if (r < 0) {
            *err = -r;
            break;
        }
        if (pollRequest) {
            pollRequest = 0;
            if (stopRequest) {
                stopRequest = 0;
                *err = RTE_USER_BREAK;
                break;
            }
            pumpOne(*this);
        }
        if (opcode == OP_NESTED_END && fetchNext) {
            evaluated = true;
            break;
        }
    }
    if (evaluated) {
        opReader->rewind();
        qVar* result = operandStack->peek();
        if (!result) {
            *err = RTE_STACK;
        } else if (!result->data) {
            *err = RTE_UNDEFINED_VARIABLE;
        } else if (result->rank >= 1 && result->dims[0] >= count) {
            for (uint32_t i = 0; i < count; ++i) points[i] = result->data->realAt(i);
        } else {
            const double v = result->data->realValue();
            for (uint32_t i = 0; i < count; ++i) points[i] = v;
        }
    }
    returnTo(*this, entry);
    if (!evaluated) opReader->rewind();
    arg->dims[0] = 0;
    arg->data->adoptRealData(nullptr);
    if (evaluated) operandStack->pop();
    std::fesetexceptflag(&outerFlags, FE_ALL_EXCEPT);
}

void qExecutor::showOutputSoFar() {
    qMemWindowScope window;
    if (outputWritten && outputDocument) outputDocument->updateNow();
}

int32_t qExecutor::runCallback(qExFunction* function) {
    if (!function) {
        errorCode = RTE_INTERNAL;
        return errorCode;
    }
    qExFunction* target = function;
    if (target->routeIndex >= 0 && target->routeModule) {
        currentModule = target->routeModule;
        if (target->routeIndex >= currentModule->functionCount) {
            errorCode = RTE_INTERNAL;
            return errorCode;
        }
        target = currentModule->functions[target->routeIndex];
    }
    if (target->isDll()) {
        qDllCaller call = dllCaller();
        if (!call || !target->dllFunc.entry) {
            errorVarName = target->name;
            errorCode = RTE_INTERNAL;
            return errorCode;
        }
        struct Depth {
            int32_t& n;
            ~Depth() { --n; }
        } depth{++dllCallDepth};
        call(*this, *target);
        return errorCode;
    }
    if (nativeStackLow()) {
        errorVarName = nullptr;
        errorCode = RTE_STACK;
        return errorCode;
    }
    if (target->routeModule) currentModule = target->routeModule;
    qExFunction* callee = target;
    if (target->borrowed != 0) {
        // A recursion through the library counts in the budget as one
        // through a program call does.
        const int64_t frame = target->recursionFootprint();
        const int64_t arrays =
            currentInstance ? currentInstance->localsFootprint() + currentInstance->pendingFootprint() : 0;
        const int64_t footprint = frame + arrays;
        if (recursionBytes + footprint > recursionBudget) {
            errorVarName = nullptr;
            errorCode = arrays > frame ? RTE_OUT_OF_MEMORY : RTE_STACK;
            return errorCode;
        }
        callee = qNew<qExFunction>();
        if (callee) callee->copyForRecursion(*target);
        if (!callee || !callee->hasCode) {
            qDelete(callee);
            errorCode = RTE_OUT_OF_MEMORY;
            return errorCode;
        }
        callee->recursionCharge = footprint;
        recursionBytes += footprint;
    } else {
        target->borrowed = 1;
    }
    fetchNext = 1;
    qExFunction* caller = currentInstance;
    callee->nested = qExFunction::BORROWED_COPY;
    callee->caller = caller;
    callee->stepFlag = 0;
    currentInstance = inspectedInstance = callee;
    loadRegisters();
    std::fexcept_t outerFlags;
    std::fegetexceptflag(&outerFlags, FE_ALL_EXCEPT);
    armDeadline(*this);
    while (currentInstance != caller) {
        int state = 0;
        const int r = execute(0, &state);
        if (r < 0) {
            errorCode = -r;
            break;
        }
        if (pollRequest) {
            pollRequest = 0;
            pumpOne(*this);
            if (stopRequest) {
                stopRequest = 0;
                errorCode = RTE_USER_BREAK;
                break;
            }
        }
    }
    returnTo(*this, caller);
    std::fesetexceptflag(&outerFlags, FE_ALL_EXCEPT);
    return errorCode;
}

int32_t qExecutor::queryInterrupt(const char* text, const char* caption) {
    if (!((currentInstance && currentInstance->nested != 0) || dllCallDepth != 0)) return 0;
    if (!text) {
        stopRequest = 1;
    } else {
        std::string question = std::string(text) + " Interrupt Process?";
        qMemWindowScope window;
        int32_t answer = qUI().messageBox(question, caption ? caption : "", qYNMessage::style, nullptr);
        stopRequest = answer == qIDYES ? 1 : 0;
    }
    return stopRequest;
}
