#pragma once
#include <span>

namespace vtl {

// The embedded PNG of the window icon.
std::span<const unsigned char> window_icon_png();

}  // namespace vtl
