#pragma once
// A text table for the tests of the code that reports tables: rows of cells,
// a row with fewer cells than Cols being a short row (a title line).
#include "core/Type_H.h"

#include <QtCore/QStringList>

#include <vector>

namespace testutil {

inline TStrGridTable GridOf(const std::vector<QStringList> &Rows, int32_t Cols)
{
    TStrGridTable T;
    T.nLenX = Cols;
    T.nLenY = int32_t(Rows.size());
    T.StrArray.assign(size_t(Cols), TStrGridArrayD1(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r) {
        T.ParamsArr.push_back(int32_t(Rows[r].size()));
        for (int c = 0; c < Rows[r].size(); ++c)
            T.StrArray[size_t(c)][r] = Rows[r][c];
    }
    return T;
}

} // namespace testutil
