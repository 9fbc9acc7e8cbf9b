#pragma once
// A tool's record for a test that needs the tool to be there.
#include "tools/ImgTool_L.h"

#include <stdexcept>
#include <string>

namespace testutil {

// The record of tool T of image I. A tool that is not there ends the test as
// failed (GoogleTest reports the exception as that test's failure) and the
// program's other tests still run, where a null record would end them all.
inline TToolImg &ToolRecOf(PImgBuffer B, int32_t I, int32_t T)
{
    if (TToolImg *R = ImgToolGet(B, I, T))
        return *R;
    throw std::out_of_range("no tool " + std::to_string(T) + " on image " + std::to_string(I));
}

} // namespace testutil
