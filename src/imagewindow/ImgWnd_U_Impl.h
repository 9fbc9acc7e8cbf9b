#pragma once
// Small helpers shared by the sources of the image-window logic.
#include <cmath>
#include <cstdint>

namespace imgwnd {

// Rounded to the nearest integer, halves to even.
inline int32_t R(double X) { return int32_t(std::nearbyint(X)); }

} // namespace imgwnd
