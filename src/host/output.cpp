#include "host/output.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {

namespace {

// Appends the Punycode form of label's code points; false when it has none.
bool append_punycode(const HostLabel& label, std::string& out) {
  ErrorCode error{};
  return try_punycode_encode_points(label.points, label.size, out, error);
}

}  // namespace

HostError check_ace_label(const HostLabel& label, std::string& scratch) {
  // The decoder inserts one code point from U+0080 up, and a Unicode scalar
  // value, for each number after the last '-', so a decoded text is all
  // ASCII exactly when its "xn--" form ends in that '-'. Such a text would
  // encode to itself, without the prefix.
  if (label.ace_text[label.ace_size - 1] == '-') return HostError::invalid_punycode;
  const std::uint32_t* own = label.ace_text;
  // Mapping lowered every capital, so of the two things that can tell a
  // label from the encoder's output only a delimiter right after the prefix
  // ("xn---...") is left, and it needs a '-' there.
  if (own[ace_prefix_length] != '-' || ace_is_encoder_output(own, label.ace_size)) {
    return HostError::none;
  }
  const std::size_t start = scratch.size();
  const bool same = append_punycode(label, scratch) && scratch.size() - start == label.ace_size &&
                    std::equal(own, own + label.ace_size, scratch.begin() + start,
                               [](std::uint32_t a, char b) {
                                 return a == static_cast<unsigned char>(b);
                               });
  scratch.resize(start);
  return same ? HostError::none : HostError::invalid_punycode;
}

HostError append_label_output(const HostLabel& label, std::string& out) {
  if (label.was_ace) {
    const HostError error = check_ace_label(label, out);
    if (error != HostError::none) return error;
    for (std::size_t i = 0; i < label.ace_size; ++i) {
      out.push_back(static_cast<char>(label.ace_text[i]));
    }
    return HostError::none;
  }
  // Mapping gives only Unicode scalar values, so every label that did not
  // arrive as "xn--" has a Punycode form.
  const std::uint32_t* points = label.points;
  bool ascii = true;
  for (std::size_t i = 0; i < label.size && ascii; ++i) ascii = points[i] < 0x80;
  if (ascii) {
    for (std::size_t i = 0; i < label.size; ++i) out.push_back(static_cast<char>(points[i]));
    return HostError::none;
  }
  // The encoder refuses only a label of more than 2^32 code points.
  return append_punycode(label, out) ? HostError::none : HostError::label_too_long;
}

void append_label_unicode(const HostLabel& label, std::string& out) {
  append_utf8(out, label.points, label.size);
}

}  // namespace ravelin
