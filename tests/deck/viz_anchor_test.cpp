/*
 * Checks that a two-letter code, blanks around it ignored, gives its pair of fractions from 0 to
 * 1, and that upper case, empty, short, long or unknown codes give the pair of "bl".
 */
#include <gtest/gtest.h>

#include "viz/viz_anchor.hpp"

namespace vtl {
namespace {

TEST(AnchorFraction, CodesAndFallback) {
  struct Row {
    const char* code;
    float ax, ay;
  };
  const Row rows[] = {
      {"tl", 0, 0},   {"tc", 0.5f, 0},    {"tr", 1, 0},    {"ml", 0, 0.5f}, {"mc", 0.5f, 0.5f},
      {"mr", 1, 0.5f}, {"bl", 0, 1},      {"bc", 0.5f, 1}, {"br", 1, 1},    {"  br\t", 1, 1},
      {"BR", 0, 1},   {"", 0, 1},         {"b", 0, 1},     {"brx", 0, 1},   {"xl", 0, 1},
      {"tx", 0, 1},
  };
  for (const Row& r : rows) {
    const auto [ax, ay] = anchor_fraction(r.code);
    EXPECT_EQ(ax, r.ax) << r.code;
    EXPECT_EQ(ay, r.ay) << r.code;
  }
}

}  // namespace
}  // namespace vtl
