// The invoke key's encoding and shape.
#include "z85.h"

#include <gtest/gtest.h>

#include <array>

#include "host.h"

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

TEST(InvokeKey, IsTwentyZ85CharactersAndFreshEachTime) {
  const std::string first = make_invoke_key();
  const std::string second = make_invoke_key();
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first.find_first_not_of(kZ85Alphabet), std::string::npos) << first;
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace larkpage
