// qGraphTrace: one curve of a graph - the names of the variables it plots
// (Y, X and an error variable) as typed, their base names and row numbers,
// its legend label, the variables those names are bound to, frozen copies
// of their data and the extent of the data.
//
// A name is a variable of the main function or "function:variable", either
// followed by a point and a row number ("y.3" plots the third row of the
// matrix y). A live trace only refers to program variables, which belong to
// the interpreter; a frozen trace (bit 0) owns its current variables - deep
// copies - and keeps the live ones beside them. Ownership follows that bit
// alone, never the copies' own flags.
#pragma once

#include <cstdint>
#include <string>

class qTape;
class qFileStream;
class qExModule;
struct qVar;

class qGraphTrace {
public:
    enum : uint8_t { FROZEN = 1 };
    enum Which { Y = 0, X = 1, ERR = 2 };

    uint8_t flags = 0;
    std::string names[3];      // Y, X and error names as typed
    std::string baseNames[3];  // without the row suffix
    std::string legendLabel;
    int32_t rows[3] = {0, 0, 0};  // row numbers, 0 when none
    qVar* current[3] = {nullptr, nullptr, nullptr};
    qVar* saved[3] = {nullptr, nullptr, nullptr};  // the live variables while frozen
    double yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    // Between a swapFrozen and the one that undoes it: the slots exchanged.
    bool swapOpen = false;
    uint8_t swappedSlots = 0;

    qGraphTrace() = default;
    ~qGraphTrace();
    qGraphTrace(const qGraphTrace&) = delete;
    qGraphTrace& operator=(const qGraphTrace&) = delete;

    bool isFrozen() const { return flags & FROZEN; }

    void setYName(const std::string& text) { setName(Y, text); }
    void setXName(const std::string& text) { setName(X, text); }
    void setErrorName(const std::string& text) { setName(ERR, text); }
    void setName(Which which, const std::string& text);

    // The names and legend label.
    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    // The frozen data: a presence byte and a variable record per copy.
    qFileStream& writeFrozen(qFileStream& s);
    qFileStream& readFrozen(qFileStream& s);
    qTape& writeFrozenToTape(qTape& t);
    qTape& readFrozenFromTape(qTape& t);

    // Looks the base names up in the module (null: no module, no variables).
    void bindVariables(const qExModule* module);
    // Freezes (deep copies of the usable live variables become current) or
    // unfreezes (the copies are destroyed). A failed copy leaves the trace
    // live and unchanged.
    void freeze(bool on);
    // Toggles the frozen bit and exchanges current and saved references
    // where a saved one is set; nothing is copied or destroyed. The next
    // call exchanges the same slots back, so that a pair of calls restores
    // the trace even where a live variable stood beside no copy.
    void swapFrozen();
    // Clears the views' changed mark of each current variable.
    void clearChanged();

    void computeYExtent();
    void computeXExtent();
    void mergeYExtent(long double& low, long double& high);
    void mergeXExtent(long double& low, long double& high);

    // 1 when a base name names that variable (a null variable name: always).
    int usesVariable(const char* function, const char* variable) const;
    int tapeSize() const;

    // Set: has a data object that is valid, of a numeric type (4 and above).
    static bool isUsable(const qVar* v);

private:
    template <class S> void writeFrozenTo(S& s);
    template <class S> void readFrozenFrom(S& s);
    void destroyCopies();
};
