#pragma once
// Readable colours in test failure messages.
#include <ostream>

#include "theme/colour.hpp"

namespace vtl {

inline void PrintTo(const Colour& c, std::ostream* os) {
  *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}  // namespace vtl
