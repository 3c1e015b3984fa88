#include "host/output.hpp"

#include <cstddef>
#include <cstdint>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {

namespace {

// Appends the Punycode form of label's code points; false when it has none.
bool append_punycode(const HostLabel& label, std::string& out) {
  try {
    punycode_encode_points(label.points, label.size, out);
    return true;
  } catch (const RavelinError&) {
    return false;
  }
}

}  // namespace

HostError append_label_output(const HostLabel& label, std::string& out) {
  const std::uint32_t* points = label.points;
  bool ascii = true;
  for (std::size_t i = 0; i < label.size; ++i) {
    if (points[i] >= 0x80) {
      ascii = false;
      // Not a Unicode scalar value: no UTF-8 form, so no Punycode form.
      if ((points[i] >= 0xD800 && points[i] <= 0xDFFF) || points[i] > 0x10FFFF) {
        return HostError::disallowed;
      }
    }
  }
  if (label.was_ace) {
    // An ASCII-only text would encode to itself, without the prefix.
    if (ascii) return HostError::invalid_punycode;
    const std::uint32_t* own = label.ace_text;
    if (ace_is_encoder_output(own, label.ace_size)) {
      for (std::size_t i = 0; i < label.ace_size; ++i) out.push_back(static_cast<char>(own[i]));
      return HostError::none;
    }
    const std::size_t start = out.size();
    if (!append_punycode(label, out) || out.size() - start != label.ace_size) {
      return HostError::invalid_punycode;
    }
    for (std::size_t i = 0; i < label.ace_size; ++i) {
      if (static_cast<unsigned char>(out[start + i]) != own[i]) return HostError::invalid_punycode;
    }
    return HostError::none;
  }
  if (ascii) {
    for (std::size_t i = 0; i < label.size; ++i) out.push_back(static_cast<char>(points[i]));
    return HostError::none;
  }
  // The encoder refuses only a label of more than 2^32 code points.
  return append_punycode(label, out) ? HostError::none : HostError::label_too_long;
}

void append_label_unicode(const HostLabel& label, std::string& out) {
  for (std::size_t i = 0; i < label.size; ++i) append_utf8(out, label.points[i]);
}

}  // namespace ravelin
