#include "domain/domain.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/ascii.hpp"
#include "core/errors.hpp"
#include "core/limits.hpp"
#include "core/utf8.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {

namespace {

bool fail(ErrorCode& error, ErrorCode code) noexcept {
  error = code;
  return false;
}

bool is_built_in(const LabelBackend& backend) noexcept {
  return backend.encode == &punycode_encode_label_fallback &&
         backend.decode == &punycode_decode_label_fallback;
}

// The code points of a UTF-8 label of at most max_label_bytes bytes, as
// utf8_to_codepoints gives them, or the code it throws.
bool try_label_points(std::string_view label, std::uint32_t* points, std::size_t& count,
                      ErrorCode& error) noexcept {
  std::size_t pos = 0;
  count = 0;
  while (pos < label.size()) {
    const auto byte = static_cast<unsigned char>(label[pos]);
    if (byte < 0x80) {
      points[count++] = byte;
      ++pos;
    } else if (!decode_utf8_sequence(label.data(), label.size(), pos, points[count++], error)) {
      return false;
    }
  }
  return true;
}

// The built-in codec's encoding of a non-ASCII label, appended to out: what
// punycode_encode_label_fallback returns, or the code it throws.
bool try_encode_label(std::string_view label, std::string& out, ErrorCode& error) {
  std::uint32_t points[max_label_bytes];
  std::size_t count = 0;
  return try_label_points(label, points, count, error) &&
         try_punycode_encode_points(points, count, out, error);
}

// The strict test on an "xn--" label that the built-in codec decoded to
// points[0, count): whether encoding the decoded text gives the label back
// (after the prefix, case included), as the general path below asks the
// backend.
bool try_ace_is_canonical(std::string_view label, const std::uint32_t* points, std::size_t count,
                          bool& canonical, ErrorCode& error) {
  bool non_ascii = false;
  for (std::size_t i = 0; i < count; ++i) non_ascii |= points[i] >= 0x80;
  if (non_ascii && ace_is_encoder_output(label.data(), label.size())) {
    canonical = true;
    return true;
  }
  std::string again;
  if (non_ascii) {
    if (!try_punycode_encode_points(points, count, again, error)) return false;
  } else {
    // An ASCII text encodes to itself.
    again.assign(points, points + count);
  }
  canonical = starts_with_xn_prefix(again) &&
              std::string_view(again).substr(ace_prefix_length) == label.substr(ace_prefix_length);
  return true;
}

}  // namespace

LabelInfo check_domain_label(std::string_view label, const LabelBackend& backend, bool strict,
                             bool check_lengths, DomainTransform transform) {
  LabelInfo info;
  ErrorCode error{};
  if (!try_check_domain_label(label, backend, strict, check_lengths, transform, info, error)) {
    throw_error(error);
  }
  return info;
}

bool try_check_domain_label(std::string_view label, const LabelBackend& backend, bool strict,
                            bool check_lengths, DomainTransform transform, LabelInfo& info,
                            ErrorCode& error) {
  info.label = label;
  info.converted.clear();
  info.is_ascii = true;
  info.has_xn_prefix = starts_with_xn_prefix(label);
  info.is_ace = false;
  if (strict && (label.front() == '-' || label.back() == '-')) {
    return fail(error, ErrorCode::domain_label_hyphen);
  }
  for (const char byte : label) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80) {
      info.is_ascii = false;
    } else if (strict && !is_ascii_ldh(c)) {
      return fail(error, ErrorCode::ascii_domain_characters);
    }
  }
  info.needs_encoding = !info.is_ascii;
  // The built-in codec's stack buffers hold a label of max_label_bytes,
  // which names never exceed; a longer label goes the general way.
  const bool built_in = is_built_in(backend) && label.size() <= max_label_bytes;

  if (info.is_ascii) {
    info.is_ace = info.has_xn_prefix;
    if (check_lengths && label.size() > max_dns_label_bytes) {
      return fail(error, ErrorCode::domain_label_too_long);
    }
    if (!info.has_xn_prefix) return true;
    if (label.size() > max_label_bytes && is_built_in(backend)) {
      return fail(error, ErrorCode::label_length_limit);
    }
    if (built_in) {
      std::uint32_t points[max_label_bytes - ace_prefix_length];
      std::size_t count = 0;
      if (!try_punycode_decode_points(label.data(), label.size(), points, count, error)) {
        return false;
      }
      // Only the encoder's own output is accepted, so one name cannot have
      // two spellings that both pass (upper-case digits, a stray hyphen).
      if (strict) {
        bool canonical = false;
        if (!try_ace_is_canonical(label, points, count, canonical, error)) return false;
        if (!canonical) return fail(error, ErrorCode::invalid_punycode_label);
      }
      if (transform == DomainTransform::decode) append_utf8(info.converted, points, count);
      return true;
    }
    std::string decoded = backend.decode(label);
    if (strict) {
      if (decoded.empty()) return fail(error, ErrorCode::invalid_punycode_label);
      const std::string again = backend.encode(decoded);
      if (!starts_with_xn_prefix(again) ||
          std::string_view(again).substr(ace_prefix_length) != label.substr(ace_prefix_length)) {
        return fail(error, ErrorCode::invalid_punycode_label);
      }
    }
    if (transform == DomainTransform::decode) info.converted = std::move(decoded);
    return true;
  }

  const bool encodes = check_lengths || strict || transform == DomainTransform::encode;
  if (!encodes) {
    if (label.size() > max_label_bytes) {
      utf8_to_codepoints(label);
      return true;
    }
    // Only judged, so the code points go to a buffer on the stack.
    std::uint32_t points[max_label_bytes];
    std::size_t count = 0;
    return try_label_points(label, points, count, error);
  }
  // The result is kept only for encoding; info.converted is the buffer
  // either way, so that a caller reusing info allocates once.
  if (built_in) {
    if (!try_encode_label(label, info.converted, error)) return false;
  } else {
    info.converted = backend.encode(label);
  }
  if (check_lengths) {
    std::size_t length = info.converted.size();
    if (starts_with_xn_prefix(info.converted)) length -= ace_prefix_length;
    if (length > max_dns_label_bytes) return fail(error, ErrorCode::encoded_label_too_long);
  }
  if (transform != DomainTransform::encode) info.converted.clear();
  return true;
}

namespace domain_detail {

std::size_t checked_name_length(std::string_view domain, bool check_lengths) {
  std::size_t end = 0;
  ErrorCode error{};
  if (!try_checked_name_length(domain, check_lengths, end, error)) throw_error(error);
  return end;
}

bool try_checked_name_length(std::string_view domain, bool check_lengths, std::size_t& end,
                             ErrorCode& error) noexcept {
  if (domain.empty()) return fail(error, ErrorCode::domain_empty);
  end = domain.size();
  if (domain.back() == '.') --end;
  if (end == 0) return fail(error, ErrorCode::domain_empty);
  if (check_lengths && end > max_dns_name_bytes) return fail(error, ErrorCode::domain_too_long);
  return true;
}

}  // namespace domain_detail
}  // namespace ravelin
