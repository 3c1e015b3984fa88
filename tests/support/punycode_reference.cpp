#include "support/punycode_reference.hpp"

#include <cstddef>
#include <cstdint>

#include "core/errors.hpp"
#include "punycode/digits.hpp"
#include "punycode/encode_sorted.hpp"

namespace ravelin_test {

using namespace ravelin::punycode_digits;
using ravelin::ErrorCode;
using ravelin::throw_error;

std::string punycode_encode_reference(const ravelin::CodePoints& label) {
  std::string out;
  const std::uint32_t* const points = label.data();
  const std::size_t size = label.size();
  const std::uint64_t basic = begin_output(points, size, out);
  const std::uint64_t total = size;
  const std::uint32_t* const end = points + size;
  std::uint64_t h = basic;
  std::uint64_t delta = 0;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  while (h < total) {
    bool found = false;
    std::uint32_t m = 0;
    for (const std::uint32_t* p = points; p != end; ++p) {
      if (*p >= n && (!found || *p < m)) {
        m = *p;
        found = true;
      }
    }
    if (!found) throw_error(ErrorCode::punycode_overflow);
    if (!add_scaled(delta, h, m, n)) throw_error(ErrorCode::punycode_overflow);
    n = m;
    for (const std::uint32_t* p = points; p != end; ++p) {
      if (*p < n) {
        if (!add_checked(delta, 1)) throw_error(ErrorCode::punycode_overflow);
      } else if (*p == n) {
        write_number(out, delta, bias);
        bias = adapt(delta, h + 1, h == basic);
        delta = 0;
        ++h;
      }
    }
    if (!add_checked(delta, 1)) throw_error(ErrorCode::punycode_overflow);
    ++n;
  }
  return out;
}

std::string punycode_encode_with_sorted_encoder(const ravelin::CodePoints& points) {
  std::string out;
  if (!encode_sorted(points.data(), points.size(), out)) throw_error(ErrorCode::punycode_overflow);
  return out;
}

}  // namespace ravelin_test
