// A temporary list of the element blocks of a matrix's rows (the real
// blocks, or the imaginary ones), for the routines of the numerical library
// that take a matrix as a list of row pointers.
#pragma once

#include "foundation/qmemory.h"
#include "values/qdata.h"

class qRowList {
public:
    qRowList(const qData& matrix, uint32_t rows, bool imag = false) {
        qData** table = matrix.rowTable();
        if (!table) return;
        list_ = static_cast<double**>(qAlloc(std::size_t(rows ? rows : 1) * sizeof(double*)));
        if (!list_) return;
        for (uint32_t i = 0; i < rows; ++i) {
            list_[i] = table[i] ? (imag ? table[i]->imagData() : table[i]->realData()) : nullptr;
            if (!list_[i]) missing_ = true;
        }
    }
    ~qRowList() { qFree(list_); }
    qRowList(const qRowList&) = delete;
    qRowList& operator=(const qRowList&) = delete;

    // The list exists and every row has the block asked for.
    bool ok() const { return list_ && !missing_; }
    double** get() const { return list_; }

private:
    double** list_ = nullptr;
    bool missing_ = false;
};
