// Row access to the numbers of an image's variables: a matrix row's own
// doubles when its value keeps them, else the row's elements read one by
// one into a scratch buffer. Elements that are no number stay NaN.
#pragma once

#include <cstdint>
#include <vector>

#include "interp/qvar.h"
#include "values/qdata.h"

class qImageRow {
public:
    explicit qImageRow(qVar& v) : v_(v) {}
    // Row r of a matrix (null when the row has no value).
    const double* row(uint32_t r, std::vector<double>& scratch) const {
        if (v_.rank != 2 || !v_.data || r >= v_.extent(0)) return nullptr;
        qData* e = v_.data->elementAt(r);
        if (!e) return nullptr;
        if (const double* p = e->realData()) return p;
        return fill(*e, v_.extent(1), scratch);
    }
    // The elements of a vector.
    const double* vector(std::vector<double>& scratch) const {
        if (v_.rank != 1 || !v_.data) return nullptr;
        if (const double* p = v_.data->realData()) return p;
        return fill(*v_.data, v_.extent(0), scratch);
    }

private:
    static const double* fill(const qData& d, uint32_t n, std::vector<double>& scratch) {
        scratch.resize(n);
        for (uint32_t j = 0; j < n; ++j) scratch[j] = d.realAt(j);
        return scratch.data();
    }
    qVar& v_;
};
