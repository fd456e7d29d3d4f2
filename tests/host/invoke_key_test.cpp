// The invoke key's shape, and its comparison.
#include "invoke_key.h"

#include <gtest/gtest.h>

#include "z85.h"

namespace larkpage {
namespace {

// Both results are asserted before being dereferenced, since ASSERT leaves the test on failure
// where EXPECT would go on.
TEST(InvokeKey, IsTwentyZ85CharactersAndFreshEachTime) {
  const Result<std::string> first = make_invoke_key();
  const Result<std::string> second = make_invoke_key();
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  ASSERT_EQ(first->size(), 20u);
  EXPECT_EQ(first->find_first_not_of(kZ85Alphabet), std::string::npos) << *first;
  EXPECT_NE(*first, *second);
}

// The wrong keys differ only in their last character, stop one character short, or are empty, so
// comparing just a shared prefix would not pass.
TEST(InvokeKey, MatchesOnlyTheSameText) {
  EXPECT_TRUE(same_key("abcdefghij0123456789", "abcdefghij0123456789"));
  EXPECT_FALSE(same_key("abcdefghij0123456788", "abcdefghij0123456789"));
  EXPECT_FALSE(same_key("abcdefghij012345678", "abcdefghij0123456789"));
  EXPECT_FALSE(same_key("", "abcdefghij0123456789"));
}

}  // namespace
}  // namespace larkpage
