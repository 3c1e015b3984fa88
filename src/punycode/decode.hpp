// Punycode decoding of one label. A label without the "xn--" prefix (in any
// case) comes back unchanged, whatever its length or bytes. A prefixed label
// over max_label_bytes is refused; digits are read in either case, and the
// basic part (before the last '-') may hold any ASCII code point, as RFC 3492
// defines basic code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.hpp"

namespace ravelin {

std::string punycode_decode_label_fallback(std::string_view label);

// Decodes label[0, size), which starts with the prefix, into output, which has
// room for size - 4 code points, and returns their count: the code points of
// what punycode_decode_label_fallback returns, with the same failures.
std::size_t punycode_decode_points(const char* label, std::size_t size, std::uint32_t* output);

// The same without throwing, for callers that only reject (host
// normalisation, where a dirty list fails millions of labels): on success
// stores the count and answers true; otherwise stores in error the code that
// punycode_decode_points throws and answers false. After a failure count is
// as it was and output may hold part of a decoding.
bool try_punycode_decode_points(const char* label, std::size_t size, std::uint32_t* output,
                                std::size_t& count, ErrorCode& error) noexcept;

}  // namespace ravelin
