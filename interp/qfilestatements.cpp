// The statements on File variables (FILE, BINFILE, CLOSE, DELETE, POS,
// READ, READTAB, READLN, WRITE, WRITETAB, WRITELN), the file functions
// SIZE, POS, EOF and EXISTS, and the two text conversions of a value that
// the input dialog and the program's output use. The data file opens
// lazily: reading opens an existing file, writing opens it emptied.
#include "interp/qvar.h"

#include "interp/qexstack.h"
#include "interp/qstatementwrite.h"
#include "values/qdatafile.h"
#include "values/qreadpoll.h"
#include "values/qruntimeerror.h"
#include "values/qvalueio.h"
#include "values/qworkpoll.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

qDataFile* dataFileOf(qVar& v) {
    return v.data && v.data->kind() == qDataKind::DataFile ? static_cast<qDataFile*>(v.data) : nullptr;
}

// The file check: a File variable with a data file (READ and WRITE also
// take a String variable).
bool fileCheck(qVar& v, int* err, const char** errName, bool stringToo = false) {
    const bool typeOk = v.type == VT_FILE || (stringToo && v.type == VT_STRING);
    if (!typeOk) {
        qSetError(err, errName, RTE_TYPE, &v);
        return false;
    }
    if (!v.data) {
        qSetError(err, errName, RTE_UNDEFINED_VARIABLE, &v);
        return false;
    }
    // A name the system cannot be given (a character 1252 lacks, a byte 0)
    // is refused before anything touches a file: its replacement would
    // name another file.
    if (qDataFile* f = dataFileOf(v)) {
        if (const char* why = f->nameRefusal()) {
            *err = RTE_FILE_OPEN;
            if (errName) *errName = why;
            return false;
        }
    }
    return true;
}

// After a step of a read from a file: a stop taken is a User Break and a
// failed file a File Read error of `file`; either ends the statement.
bool readStepEnded(qDataFile& f, qVar* file, int* err, const char** errName) {
    if (qReadPollTakeStop()) {
        qSetError(err, errName, RTE_USER_BREAK, nullptr);
        return true;
    }
    if (f.bad()) {
        qSetError(err, errName, RTE_FILE_READ, file);
        return true;
    }
    return false;
}

// Readiness of a file for reading: open an existing closed file; a file
// that is still closed or whose stream is bad cannot be read.
qDataFile* readyForReading(qVar& v, int* err, const char** errName, bool textOnly) {
    qDataFile* f = dataFileOf(v);
    if (!f) {
        qSetError(err, errName, RTE_TYPE, &v);
        return nullptr;
    }
    if (textOnly && f->isBinary()) {
        qSetError(err, errName, RTE_TYPE, &v);
        return nullptr;
    }
    if (!f->isOpen() && f->exists()) f->open();
    if (!f->isOpen() || f->bad()) {
        qSetError(err, errName, RTE_FILE_OPEN, &v);
        return nullptr;
    }
    return f;
}

qDataFile* readyForWriting(qVar& v, int* err, const char** errName, bool textOnly) {
    qDataFile* f = dataFileOf(v);
    if (!f) {
        qSetError(err, errName, RTE_TYPE, &v);
        return nullptr;
    }
    if (textOnly && f->isBinary()) {
        qSetError(err, errName, RTE_TYPE, &v);
        return nullptr;
    }
    if (!f->isOpen()) f->zeroElements(nullptr);
    if (f->bad()) {
        // A file that opened but whose stream failed since lost a write (a
        // full disk); one that never opened could not be opened.
        qSetError(err, errName, f->stream().is_open() ? RTE_FILE_WRITE : RTE_FILE_OPEN, &v);
        return nullptr;
    }
    // A read that ran into the end leaves the stream failed; the write goes
    // on from the position.
    if (!f->bad()) f->stream().clear();
    return f;
}

// After a read of a text file: looks at the next byte, so that the end of
// file shows (EOF(f) is true) as soon as nothing is left to read, also when
// the text ends with a line feed.
void noteEndOfText(qDataFile& f) {
    if (f.isBinary() || f.bad()) return;
    std::fstream& s = f.stream();
    if (s.good()) s.peek();
}

// A variable without value becomes a scalar of its type (Real when it has
// none) so that reading can define it.
bool defineForReading(qVar& v, int fallbackType, int* err) {
    if (v.data) return true;
    qVar fresh;
    fresh.initShaped(VK_VARIABLE, v.type > 0 ? v.type : fallbackType, 0, nullptr, err);
    if (!fresh.data) return false;
    uint8_t kind = v.kind;
    v.takeOver(fresh);
    if (kind != VK_NONE) v.kind = kind;
    return true;
}

// Where a read from a file stands, so that a stopped read puts it back.
struct FilePlace {
    std::streampos at = -1;
    std::ios_base::iostate state{};
    explicit FilePlace(qDataFile& f)
        : at(f.stream().rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in)), state(f.stream().rdstate()) {}
    void restore(qDataFile& f) const {
        if (at < 0) return;
        f.stream().clear();
        f.stream().rdbuf()->pubseekpos(at, std::ios_base::in);
        f.stream().clear(state);
    }
};

// The columns of a table statement: the n operands on top of the stack, each
// defined and of rank at most maxRank. Answers the row count (the longest
// column, at least 1), or 0 with the error latched and the operands popped.
uint32_t tableColumns(qExStack& stack, int n, uint8_t maxRank, int* err, const char** errName) {
    uint32_t rows = 1;
    for (int i = 0; i < n; ++i) {
        qVar* v = stack.peek(n - 1 - i);
        int code = 0;
        if (stack.top - (n - 1 - i) < 0 || !v) code = RTE_STACK;
        else if (!v->data) code = RTE_UNDEFINED_VARIABLE;
        else if (v->rank > maxRank) code = RTE_DIMENSION;
        if (code) {
            qSetError(err, errName, code, code == RTE_STACK ? nullptr : v);
            stack.popN(n);
            return 0;
        }
        if (v->rank >= 1 && v->dims[0] > rows) rows = v->dims[0];
    }
    return rows;
}

}  // namespace

void qVar::openFile(qExStack& stack, int binary, int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING) {
        stack.pop();
        return;
    }
    qVar* name = stack.peek();
    if (stack.top < 0 || !name) {
        qSetError(err, errName, RTE_STACK, nullptr);
        return;
    }
    int code = 0;
    if (!name->data) code = RTE_UNDEFINED_VARIABLE;
    else if (name->rank != 0) code = RTE_DIMENSION;
    else if (name->type != VT_STRING) code = RTE_TYPE;
    if (code) {
        qSetError(err, errName, code, name);
        stack.pop();
        return;
    }
    releaseData();
    auto* f = new qDataFile(name->data->stringValue(), binary);
    if (!f) {
        *err = RTE_OUT_OF_MEMORY;
    } else {
        data = f;
        kind = VK_VARIABLE;
        type = VT_FILE;
        rank = 0;
        markChanged();
    }
    stack.pop();
}

void qVar::setFileFolder(const std::string& folder, int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return;
    if (qDataFile* f = dataFileOf(*this)) f->setFolder(folder);
}

void qVar::closeFile(int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return;
    if (qDataFile* f = dataFileOf(*this))
        if (!f->close()) qSetError(err, errName, RTE_FILE_WRITE, this);
}

void qVar::deleteFile(int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return;
    if (qDataFile* f = dataFileOf(*this)) f->remove();
    markChanged();
}

void qVar::seekFile(qExStack& stack, int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING) {
        stack.pop();
        return;
    }
    if (!fileCheck(*this, err, errName)) {
        stack.pop();
        return;
    }
    qDataFile* f = dataFileOf(*this);
    if (!f->isOpen()) f->open();
    if (f->bad()) {
        qSetError(err, errName, RTE_FILE_OPEN, this);
        stack.pop();
        return;
    }
    qVar* pos = stack.peek();
    int code = 0;
    if (stack.top < 0 || !pos) code = RTE_STACK;
    else if (!pos->data) code = RTE_UNDEFINED_VARIABLE;
    else if (pos->rank != 0) code = RTE_DIMENSION;
    else if (pos->type != VT_REAL && pos->type != VT_INTEGER) code = RTE_TYPE;
    else {
        double p = pos->data->realValue();
        if (p > 0 && std::floor(p) != p) code = RTE_FILE_POSITION;
        else {
            f->stream().clear();
            f->seek(p);
        }
    }
    if (code) qSetError(err, errName, code, code == RTE_STACK ? nullptr : pos);
    stack.pop();
}

double qVar::fileSize(int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return 0.0;
    qDataFile* f = dataFileOf(*this);
    if ((f->isOpen() && f->bad()) || (!f->isOpen() && !f->exists())) {
        qSetError(err, errName, RTE_FILE_OPEN, this);
        return 0.0;
    }
    return f->size();
}

double qVar::filePosition(int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return 0.0;
    qDataFile* f = dataFileOf(*this);
    if ((f->isOpen() && f->bad()) || (!f->isOpen() && !f->exists())) {
        qSetError(err, errName, RTE_FILE_OPEN, this);
        return 0.0;
    }
    return f->tell();
}

int qVar::atEndOfFile(int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return 0;
    return dataFileOf(*this)->eof() ? 1 : 0;
}

int qVar::fileExists(int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING || !fileCheck(*this, err, errName)) return 0;
    return dataFileOf(*this)->exists();
}

void qVar::readValues(qExStack& stack, int n, int* err, const char** errName) {
    if (n < 0) n = 0;
    if (*err > RTE_LAST_WARNING) {
        stack.popN(n);
        return;
    }
    qDataFile* f = nullptr;
    if (!fileCheck(*this, err, errName, true)) {
        stack.popN(n);
        return;
    }
    if (type == VT_FILE) {
        f = readyForReading(*this, err, errName, false);
        if (!f) {
            stack.popN(n);
            return;
        }
    }
    int position = 0;
    // A READ from a file that a Stop ends leaves every variable as it was,
    // and the file where it was: the values are read through the
    // statement's writes (qStatementWrites), into copies that take the
    // variables' places when the READ ends otherwise (also after an error,
    // which keeps what was read before it). A read has no bound on its time
    // (a slow device), so it cannot hold the Stop; the copies cost the old
    // values once more while the READ lasts. A copy memory has no room for
    // leaves that variable to be read in place, the Stop held; memory that
    // refuses what is read into a copy starts the READ again in place.
    qStatementWrites writes(err, errName);
    std::optional<FilePlace> start;
    if (f) start.emplace(*f);
    auto read = [&] {
        for (int i = 0; i < n; ++i) {
            qVar* v = stack.peek(n - 1 - i);
            if (stack.top - (n - 1 - i) < 0 || !v) {
                qSetError(err, errName, RTE_STACK, nullptr);
                break;
            }
            if (f) {
                v = writes.into(v);
                if (!v) {
                    // Stopped while the old value was copied.
                    qSetError(err, errName, RTE_USER_BREAK, nullptr);
                    break;
                }
            }
            if (!defineForReading(*v, VT_REAL, err)) break;
            if (f) {
                if (f->eof()) {
                    qSetError(err, errName, RTE_END_OF_FILE, this);
                    break;
                }
                const int whole = v->data->readDataFile(v->dims, *f);
                v->markChanged();
                if (readStepEnded(*f, this, err, errName)) break;
                // A binary file that ended inside the value: what was there
                // is read, and the end is reported as for a value with
                // nothing left.
                if (!whole && f->isBinary() && f->eof()) {
                    qSetError(err, errName, RTE_END_OF_FILE, this);
                    break;
                }
            } else {
                v->data->readElementFrom(v->dims, *data, &position);
                v->markChanged();
            }
        }
    };
    if (f) writes.run(read, [&] { start->restore(*f); });
    else read();
    if (f && *err <= RTE_LAST_WARNING && !f->isBinary()) {
        // The rest of the line's blanks are skipped; its end is consumed.
        std::fstream& s = f->stream();
        for (;;) {
            if (qReadPollStop()) break;
            int c = s.get();
            if (c == std::char_traits<char>::eof() || !s) break;
            if (c == '\n') break;
            if (!std::isspace(c)) {
                s.unget();
                break;
            }
        }
        if (qReadPollTakeStop()) qSetError(err, errName, RTE_USER_BREAK, nullptr);
        else if (f->bad()) qSetError(err, errName, RTE_FILE_READ, this);
        else noteEndOfText(*f);
    }
    if (f) {
        if (*err == RTE_USER_BREAK || qWorkPollStopped()) {
            // Stopped: the variables keep their values, the file its place.
            start->restore(*f);
        } else {
            writes.finish(true);
        }
    }
    stack.popN(n);
}

void qVar::readTable(qExStack& stack, int n, int* err, const char** errName) {
    if (n < 0) n = 0;
    if (*err > RTE_LAST_WARNING) {
        stack.popN(n);
        return;
    }
    qDataFile* f = fileCheck(*this, err, errName) ? readyForReading(*this, err, errName, true) : nullptr;
    if (!f) {
        stack.popN(n);
        return;
    }
    uint32_t rows = tableColumns(stack, n, 2, err, errName);
    if (rows == 0) return;
    // As READ: the columns are read through the statement's writes
    // (qStatementWrites), into copies that take the variables' places when
    // the READTAB ends otherwise (also after an error, which keeps the rows
    // read before it); a Stop leaves every variable as it was and the file
    // where it was. A variable named twice is read into one copy, row
    // after row as in place.
    const FilePlace start(*f);
    qStatementWrites writes(err, errName);
    std::fstream& s = f->stream();
    auto lineEndFollows = [&s]() {
        int c = s.get();
        if (c == '\n') return true;
        if (c != std::char_traits<char>::eof()) s.unget();
        else s.clear(s.rdstate() & ~std::ios_base::failbit);
        return false;
    };
    // (The columns' records of a table of a few columns stand here: a
    // READTAB asks memory for nothing but its copies.)
    qVar* few[8] = {};
    std::vector<qVar*> many;
    auto read = [&] {
        if (n > 8) many.assign(static_cast<std::size_t>(n), nullptr);
        qVar** columns = n > 8 ? many.data() : few;
        std::fill(few, few + 8, nullptr);
        for (int i = 0; i < n; ++i) {
            qVar* v = stack.peek(n - 1 - i);
            for (int j = 0; j < i && !columns[i]; ++j)
                if (stack.peek(n - 1 - j) == v) columns[i] = columns[j];
            if (columns[i]) continue;
            columns[i] = writes.into(v);
            if (!columns[i]) {
                // Stopped while an old value was copied.
                if (*err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_USER_BREAK, nullptr);
                return;
            }
        }
        bool stop = false;
        for (uint32_t r = 0; r < rows && !stop; ++r) {
            bool rowEnded = false;
            for (int i = 0; i < n && !rowEnded; ++i) {
                qVar* v = columns[i];
                if (f->eof()) {
                    qSetError(err, errName, RTE_END_OF_FILE, this);
                    stop = true;
                    break;
                }
                v->markChanged();
                const uint32_t length = v->rank == 0 ? 1 : v->dims[0];
                if (r >= length) continue;
                if (v->rank < 2) {
                    v->data->readStreamAt(static_cast<int>(r), s);
                    rowEnded = lineEndFollows();
                } else {
                    qData* row = v->data->elementAt(r);
                    for (uint32_t k = 0; row && k < v->dims[1] && !rowEnded; ++k) {
                        row->readStreamAt(static_cast<int>(k), s);
                        rowEnded = lineEndFollows();
                    }
                }
            }
            if (stop) break;
            if (qReadPollTakeStop()) {
                qSetError(err, errName, RTE_USER_BREAK, nullptr);
                break;
            }
            if (!rowEnded) {
                for (;;) {
                    if (qReadPollStop()) break;
                    int c = s.get();
                    if (c == std::char_traits<char>::eof() || c == '\n' || !s) break;
                }
            }
            if (readStepEnded(*f, this, err, errName)) break;
        }
    };
    writes.run(read, [&] { start.restore(*f); });
    // (A stopped read ends as at the end of the file: the end a column met
    // then is the Stop's.)
    if (*err == RTE_USER_BREAK || qReadPollTakeStop() || qWorkPollStopped()) {
        // Stopped: the variables keep their values, the file its place.
        if (*err != RTE_USER_BREAK) {
            *err = RTE_USER_BREAK;
            *errName = nullptr;
        }
        start.restore(*f);
    } else {
        noteEndOfText(*f);
        writes.finish(true);
    }
    stack.popN(n);
}

void qVar::readLineOf(qExStack& stack, int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING) {
        stack.pop();
        return;
    }
    qDataFile* f = fileCheck(*this, err, errName) ? readyForReading(*this, err, errName, true) : nullptr;
    if (!f) {
        stack.pop();
        return;
    }
    qVar* v = stack.peek();
    qVar scratch;  // READLN without a variable reads the line into nothing
    qVar* target = v ? v : &scratch;
    if (!target->data) {
        qVar fresh;
        fresh.initShaped(VK_VARIABLE, VT_STRING, 0, nullptr, err);
        if (!fresh.data) {
            stack.pop();
            return;
        }
        uint8_t kind = target->kind;
        target->takeOver(fresh);
        if (kind != VK_NONE) target->kind = kind;
    } else if (target->type != VT_STRING) {
        qSetError(err, errName, RTE_TYPE, target);
        stack.pop();
        return;
    }
    if (f->eof()) {
        qSetError(err, errName, RTE_END_OF_FILE, this);
    } else if (target->rank == 0) {
        target->data->readLine(target->dims, *f);
        target->markChanged();
        if (f->bad()) qSetError(err, errName, RTE_FILE_READ, this);
        else noteEndOfText(*f);
    } else {
        // An array's lines are read through the statement's write, into a
        // copy that takes the array's place when the read ends unstopped; a
        // stopped read leaves the array and the file's place as they were.
        const FilePlace start(*f);
        qStatementWrites writes(err, errName);
        qVar* into = nullptr;
        writes.run([&] { if ((into = writes.into(target))) into->data->readLine(into->dims, *f); },
                   [&] { start.restore(*f); });
        if (into && *err <= RTE_LAST_WARNING) {
            if (qWorkPollStopped()) {
                start.restore(*f);
            } else {
                if (f->bad()) qSetError(err, errName, RTE_FILE_READ, this);
                else noteEndOfText(*f);
                writes.finish(true);
            }
        }
    }
    stack.pop();
}

void qVar::writeValues(qExStack& stack, int n, int precision, int width, int flags, const double* zero,
                       int* err, const char** errName, int newline) {
    if (n < 0) n = 0;
    if (*err > RTE_LAST_WARNING) {
        stack.popN(n);
        return;
    }
    if (!fileCheck(*this, err, errName, true)) {
        stack.popN(n);
        return;
    }
    // The operands are checked before the file is opened: opening empties
    // it, and a statement that fails must leave the file as it was.
    for (int i = 0; i < n; ++i) {
        qVar* v = stack.peek(n - 1 - i);
        const int code = stack.top - (n - 1 - i) < 0 || !v ? RTE_STACK : !v->data ? RTE_UNDEFINED_VARIABLE : 0;
        if (code) {
            qSetError(err, errName, code, code == RTE_STACK ? nullptr : v);
            stack.popN(n);
            return;
        }
    }
    qDataFile* f = nullptr;
    if (type == VT_FILE) {
        f = readyForWriting(*this, err, errName, newline != 0);
        if (!f) {
            stack.popN(n);
            return;
        }
        if (!f->isBinary()) qApplyOutSettings(f->stream(), flags, precision);
    }
    std::string before;
    for (int i = 0; i < n; ++i) {
        qVar* v = stack.peek(n - 1 - i);
        if (f) {
            v->data->writeDataFile(v->dims, *f, width, zero);
            if (f->bad()) {
                qSetError(err, errName, RTE_FILE_WRITE, this);
                break;
            }
            // An array's text goes out in paced blocks: a Stop ends the
            // statement with what was written so far in the file.
            if (qWorkPollAfter(0)) break;
        } else {
            // A stop leaves the string as it was: each value's text goes in
            // whole or not at all, and what the values before it put in is
            // taken out again.
            if (i == 0 && n > 1) before = data->stringValue();
            v->data->formatToString(v->dims, *data, precision, width, flags, zero);
            if (qWorkPollAfter(0)) {
                if (i > 0) data->setString(before);
                break;
            }
            markChanged();
        }
    }
    if (f && newline && *err <= RTE_LAST_WARNING && !qWorkPollAfter(0)) {
        f->stream().put('\n');
        if (f->bad()) qSetError(err, errName, RTE_FILE_WRITE, this);
    }
    if (f) {
        f->stream().flush();
        if (f->bad() && *err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_FILE_WRITE, this);
    }
    stack.popN(n);
}

void qVar::writeTable(qExStack& stack, int n, int precision, int width, int flags, const double* zero, int* err,
                      const char** errName) {
    if (n < 0) n = 0;
    if (*err > RTE_LAST_WARNING) {
        stack.popN(n);
        return;
    }
    if (!fileCheck(*this, err, errName)) {
        stack.popN(n);
        return;
    }
    // Columns first: opening the file empties it (see writeValues).
    uint32_t rows = tableColumns(stack, n, 1, err, errName);
    if (rows == 0) return;
    qDataFile* f = readyForWriting(*this, err, errName, true);
    if (!f) {
        stack.popN(n);
        return;
    }
    std::fstream& s = f->stream();
    qApplyOutSettings(s, flags, precision);
    for (uint32_t j = 0; j < rows; ++j) {
        for (int i = 0; i < n; ++i) {
            qVar* v = stack.peek(n - 1 - i);
            const uint32_t length = v->rank == 0 ? 1 : v->dims[0];
            if (j < length) v->data->writeStreamAt(static_cast<int>(j), s, width, zero);
        }
        s.put('\n');
        if (f->bad()) {
            qSetError(err, errName, RTE_FILE_WRITE, this);
            break;
        }
    }
    s.flush();
    if (f->bad() && *err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_FILE_WRITE, this);
    stack.popN(n);
}

void qVar::parseText(const std::string& text) {
    if (!data) return;
    const char* argv[1] = {text.c_str()};
    data->parseFrom(dims, 1, argv);
    markChanged();
}

void qVar::writeText(std::ostream& out, const int* width, const double* zero) const {
    if (data && data->isValid()) data->writeText(dims, out, width, zero);
}
