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

// How many code points past a label's own the decoder may write, and read
// back, when it is given the room (see below).
constexpr std::size_t punycode_decode_padding = 16;

// try_punycode_decode_points into output with room for size - 4 +
// punycode_decode_padding code points, which it works in directly instead
// of in a buffer of its own that it then copies out: what the host pipeline
// calls for each "xn--" label. What lies past the count afterwards is
// unspecified.
bool try_punycode_decode_points_padded(const char* label, std::size_t size,
                                       std::uint32_t* output, std::size_t& count,
                                       ErrorCode& error) noexcept;

}  // namespace ravelin
