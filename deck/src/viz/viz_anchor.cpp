/*
 * Reads a placement code letter by letter, row first; if either letter fails, the whole code falls
 * back to {0, 1}, so "tx" does not keep its top row.
 */
#include "viz/viz_anchor.hpp"

#include "util/text.hpp"

namespace vtl {

std::pair<float, float> anchor_fraction(std::string_view code) {
  const std::string_view c = trim(code);
  if (c.size() != 2) return {0.0f, 1.0f};
  float ay = 0.0f;
  switch (c[0]) {
    case 't': ay = 0.0f; break;
    case 'm': ay = 0.5f; break;
    case 'b': ay = 1.0f; break;
    default: return {0.0f, 1.0f};
  }
  float ax = 0.0f;
  switch (c[1]) {
    case 'l': ax = 0.0f; break;
    case 'c': ax = 0.5f; break;
    case 'r': ax = 1.0f; break;
    default: return {0.0f, 1.0f};
  }
  return {ax, ay};
}

}  // namespace vtl
