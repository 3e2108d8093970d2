// The screens' one centring helper, which every banner and closing line uses.
#include "chanload/screens.h"

#include <gtest/gtest.h>

namespace chanload {
namespace {

TEST(Centred, PadsBothSidesTheOddSpaceRight) {
    EXPECT_EQ(centred("ab", 6), "  ab  ");
    EXPECT_EQ(centred("ab", 5), " ab  ");
    EXPECT_EQ(centred("", 3), "   ");
}

TEST(Centred, CutsALongerTextToTheWidth) {
    EXPECT_EQ(centred("abcdef", 4), "abcd");
    EXPECT_EQ(centred("abcd", 4), "abcd");
}

}  // namespace
}  // namespace chanload
