// Z85, the invoke key's encoding.
#include "z85.h"

#include <gtest/gtest.h>

#include <array>

namespace larkpage {
namespace {

TEST(Z85, EncodesTheReferenceExample) {
  const std::array<std::uint8_t, 8> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  const auto text = z85_encode(bytes);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "HelloWorld");
}

TEST(Z85, EncodesTheExtremesOfAGroup) {
  const std::array<std::uint8_t, 8> bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  // The largest group, 2^32 - 1, needs all five digits; the smallest is all zeros.
  EXPECT_EQ(*z85_encode(bytes), "00000%nSc0");
}

TEST(Z85, RefusesALengthThatIsNoMultipleOfFour) {
  const std::array<std::uint8_t, 5> bytes{1, 2, 3, 4, 5};
  EXPECT_FALSE(z85_encode(bytes).ok());
}

}  // namespace
}  // namespace larkpage
