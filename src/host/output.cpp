#include "host/output.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/cancel.hpp"
#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "punycode/encode_few.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {

namespace {

bool append_punycode(const std::uint32_t* points, std::size_t size, std::string& out) {
  ErrorCode error{};
  return try_punycode_encode_points(points, size, out, error);
}

// A label of a compact host: when its code points take few values, as those
// of an expansion do, encode_few reads them through their ranks; otherwise
// they are written out for the encoder.
bool append_punycode(const RankedPoints& ranked, std::size_t size, std::string& out) {
  return ranked.with_ranks([&](const auto& points) {
    using namespace punycode_digits;
    std::uint32_t values[kFewValuesMax];
    std::uint64_t basic = 0;
    const std::size_t count = few_values(points, size, values, basic);
    if (count <= kFewValuesMax && size <= kMax32) {
      const std::size_t start = out.size();
      if (encode_few(points, size, basic, values, count, out)) return true;
      out.resize(start);
      return false;
    }
    CodePoints copied(size);
    for (std::size_t i = 0; i < size; ++i) copied[i] = points[i];
    return append_punycode(copied.data(), size, out);
  });
}

// Appends the Punycode form of label's code points; false when it has none.
bool append_punycode(const HostLabel& label, std::string& out) {
  if (label.points != nullptr) return append_punycode(label.points, label.size, out);
  return append_punycode(*label.ranked, label.size, out);
}

// Appends the code points of an all-ASCII label as its bytes; false, writing
// nothing, for a label with a code point from U+0080 up.
bool append_if_ascii(const std::uint32_t* points, std::size_t size, std::string& out) {
  for (std::size_t i = 0; i < size; ++i) {
    if (points[i] >= 0x80) return false;
  }
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<char>(points[i]));
  return true;
}

// The same for a label read through its ranks, which may be long enough to
// poll.
bool append_if_ascii(const RankedPoints& points, std::size_t size, std::string& out) {
  const bool non_ascii = any_in_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (points[i] >= 0x80) return true;
    }
    return false;
  });
  if (non_ascii) return false;
  for_polled_chunks(0, size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) out.push_back(static_cast<char>(points[i]));
  });
  return true;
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
  if (label.points != nullptr ? append_if_ascii(label.points, label.size, out)
                              : append_if_ascii(*label.ranked, label.size, out)) {
    return HostError::none;
  }
  // The encoder refuses only a label of more than 2^32 code points.
  return append_punycode(label, out) ? HostError::none : HostError::label_too_long;
}

void append_label_unicode(const HostLabel& label, std::string& out) {
  if (label.points != nullptr) {
    append_utf8(out, label.points, label.size);
    return;
  }
  // A chunk at a time on the stack, as append_utf8 writes.
  label.ranked->with_ranks([&](const auto& points) {
    constexpr std::size_t chunk = 64;
    char bytes[chunk * 4];
    for_polled_chunks(0, label.size, [&](std::size_t from, std::size_t to) {
      for (; from < to; from += chunk) {
        char* at = bytes;
        for (std::size_t i = from; i < std::min(to, from + chunk); ++i) {
          at += encode_utf8_point(points[i], at);
        }
        out.append(bytes, static_cast<std::size_t>(at - bytes));
      }
    });
  });
}

}  // namespace ravelin
