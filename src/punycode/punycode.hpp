// The Punycode label codec (RFC 3492 with the "xn--" prefix), one label at a
// time. It knows nothing of dots, DNS lengths or case folding.
//
// Encoding returns an all-ASCII label unchanged; otherwise "xn--", every ASCII
// character of the label as written (not only letters, digits and '-'), a '-'
// if there was any, and the Punycode digits in lower case. Decoding returns a
// label without the prefix unchanged, refuses prefixed labels over 1024 bytes,
// accepts digits in either case, but allows only letters, digits and '-' in
// the basic part: a label holding other ASCII encodes to a form that does not
// decode. Every failure throws RavelinError; nothing partial is returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/utf8.hpp"

namespace ravelin {

// At least four bytes: 'x' or 'X', 'n' or 'N', '-', '-'.
bool starts_with_xn_prefix(const std::string& label) noexcept;

std::string punycode_encode_label_fallback(const std::string& label);
std::string punycode_decode_label_fallback(const std::string& label);

// The same codec on code points, for callers that hold them already (host
// normalisation), with no UTF-8 round trip and no allocation beyond out.
//
// Appends to out what punycode_encode_label_fallback returns for the UTF-8
// text of points[0, count), which holds at least one code point above U+007F
// and only Unicode scalar values.
void punycode_encode_points(const std::uint32_t* points, std::size_t count, std::string& out);
// Decodes label[0, size), which starts with the prefix, into output, which has
// room for size - 4 code points, and returns their count: the code points of
// what punycode_decode_label_fallback returns, with the same failures.
std::size_t punycode_decode_points(const char* label, std::size_t size, std::uint32_t* output);

// Whether an "xn--" label (its bytes, or their values as code points) that
// decoded to text with a code point above U+007F is certainly what encoding
// that text gives back, so that strict checks can skip encoding it again.
// The decoder only ever inserts code points in the order the encoder writes
// them (values rising, equal values left to right) and every number has one
// form, so only two things can differ after the prefix: capitals (the
// encoder writes its digits in lower case and keeps the basic code points'
// case) and a delimiter without basic code points before it ("xn---...";
// the encoder writes none). A label with either goes back through the
// encoder. FastPaths.DirectPipelineJudgesXnLabelsAsReencodingDoes holds the
// rule to the encoder on random labels.
template <class Char>
bool ace_is_encoder_output(const Char* label, std::size_t size) noexcept {
  std::size_t delimiter = 0;
  for (std::size_t i = 4; i < size; ++i) {
    if (label[i] >= 'A' && label[i] <= 'Z') return false;
    if (label[i] == '-') delimiter = i;
  }
  return delimiter != 4;
}

namespace detail {

// The two encoders behind punycode_encode_label_fallback, exposed so tests can
// hold them to the same output. Both take the label's code points (at least one
// of them non-ASCII) and return "xn--" followed by the Punycode form. The scan
// looks over the whole label once per distinct code point, which is cheapest
// for short labels; the sorted form orders the code points once and counts
// the smaller ones before each with a bitset and a Fenwick tree over blocks,
// O(n log n) for labels of any length.
std::string punycode_encode_scan(const CodePoints& points);
std::string punycode_encode_sorted(const CodePoints& points);

}  // namespace detail
}  // namespace ravelin
