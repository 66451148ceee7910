#include <gtest/gtest.h>
#include "util/text.hpp"
TEST(Placeholder, Builds) { EXPECT_EQ(vtl::ellipsize("abc", 3), "abc"); }
