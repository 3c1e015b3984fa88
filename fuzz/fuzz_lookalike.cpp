// libFuzzer target: see check_lookalike in checks.hpp for the invariants.
#include "checks.hpp"
#include "target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravelin_fuzz::require(ravelin_fuzz::check_lookalike(data, size));
  return 0;
}
