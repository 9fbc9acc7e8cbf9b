#pragma once
// The property grid's rows in the order they were added; a row's position is
// its list index. Rows are only appended, and all go at once.
#include "services/VariableMain.h"

#include <vector>

class TVarList {
public:
    int32_t Add(const PVariable &pVar)
    {
        FList.push_back(pVar);
        return static_cast<int32_t>(FList.size()) - 1;
    }
    void Clear() { FList.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    // Null outside 0 .. Count - 1.
    PVariable Get(int32_t Ind) const
    {
        return Ind >= 0 && Ind < Count() ? FList[static_cast<size_t>(Ind)] : PVariable();
    }

private:
    std::vector<PVariable> FList;
};
