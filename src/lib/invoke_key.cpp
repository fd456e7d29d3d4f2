// The invoke key from the OS's random bytes, and its comparison.
#include "invoke_key.h"

#include <array>
#include <cstdint>

#include "os.h"
#include "z85.h"

namespace larkpage {

// Each call draws fresh random bytes, so the caller keeps one result and passes it to same_key as
// `expected`.
Result<std::string> make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  if (auto got = os::random_bytes(bytes); !got) {
    return fail("cannot read random bytes for the invoke key: " + got.error().message());
  }
  // Z85 takes whole groups of 4 bytes: 16 / 4 * 5 = 20 characters.
  return z85_encode(bytes);
}

bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // A differing bit stays set: 'a' ^ 'c' gives 2, which no later match clears.
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace larkpage
