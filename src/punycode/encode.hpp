// Punycode encoding of one label. An all-ASCII label comes back unchanged;
// otherwise the result is "xn--", every ASCII character of the label as
// written (not only letters, digits and '-'), a '-' if there was any, and the
// Punycode digits in lower case. A label holding ASCII other than letters,
// digits and '-' so encodes to a form the decoder refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "core/limits.hpp"

namespace ravelin {

// label is UTF-8; empty and malformed labels throw, and so does a label of
// 2^32 code points or more (label_length_limit), past what the encoders count.
std::string punycode_encode_label_fallback(std::string_view label);

// The same on code points, for callers that hold them already (host
// normalisation), with no UTF-8 round trip: appends to out what
// punycode_encode_label_fallback returns for the UTF-8 text of
// points[0, count), which holds at least one code point above U+007F and only
// Unicode scalar values. A short label allocates nothing beyond out; a long
// one uses the sorted encoder's scratch, kept per thread.
void punycode_encode_points(const std::uint32_t* points, std::size_t count, std::string& out);

// The same reporting failure instead of throwing it: answers false, with out
// as it was and in error the code punycode_encode_points throws. Running out
// of memory still throws std::bad_alloc.
bool try_punycode_encode_points(const std::uint32_t* points, std::size_t count, std::string& out,
                                ErrorCode& error);

// Whether an "xn--" label (its bytes, or their values as code points) that
// decoded to text with a code point above U+007F is certainly what encoding
// that text gives back, so that strict checks can skip encoding it again.
// The decoder only ever inserts code points in the order the encoder writes
// them (values rising, equal values left to right) and every number has one
// form, so only two things can differ after the prefix: capitals (the
// encoder writes its digits in lower case and keeps the basic code points'
// case) and a delimiter without basic code points before it ("xn---...";
// the encoder writes none). A label with either goes back through the
// encoder. FastPaths.PipelineJudgesXnLabelsAsReencodingDoes holds the
// rule to the encoder on random labels.
template <class Char>
bool ace_is_encoder_output(const Char* label, std::size_t size) noexcept {
  std::size_t delimiter = 0;
  for (std::size_t i = ace_prefix_length; i < size; ++i) {
    if (label[i] >= 'A' && label[i] <= 'Z') return false;
    if (label[i] == '-') delimiter = i;
  }
  return delimiter != ace_prefix_length;
}

}  // namespace ravelin
