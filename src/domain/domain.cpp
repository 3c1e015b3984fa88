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

LabelInfo check_domain_label(std::string_view label, const LabelBackend& backend, bool strict,
                             bool check_lengths, DomainTransform transform) {
  LabelInfo info;
  info.label = label;
  info.has_xn_prefix = starts_with_xn_prefix(label);
  if (strict && (label.front() == '-' || label.back() == '-')) {
    throw_error(ErrorCode::domain_label_hyphen);
  }
  for (const char byte : label) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80) {
      info.is_ascii = false;
    } else if (strict && !is_ascii_ldh(c)) {
      throw_error(ErrorCode::ascii_domain_characters);
    }
  }
  info.needs_encoding = !info.is_ascii;

  if (info.is_ascii) {
    info.is_ace = info.has_xn_prefix;
    if (check_lengths && label.size() > max_dns_label_bytes) {
      throw_error(ErrorCode::domain_label_too_long);
    }
    if (info.has_xn_prefix) {
      std::string decoded = backend.decode(label);
      if (strict) {
        // Only the encoder's own output is accepted, so one name cannot have
        // two spellings that both pass (upper-case digits, a stray hyphen).
        if (decoded.empty()) throw_error(ErrorCode::invalid_punycode_label);
        // The built-in codec's own output is known without encoding again;
        // any other backend is asked.
        const bool built_in = backend.encode == &punycode_encode_label_fallback &&
                              backend.decode == &punycode_decode_label_fallback;
        if (!built_in || !has_non_ascii(decoded) ||
            !ace_is_encoder_output(label.data(), label.size())) {
          const std::string again = backend.encode(decoded);
          if (!starts_with_xn_prefix(again) ||
              std::string_view(again).substr(ace_prefix_length) !=
                  label.substr(ace_prefix_length)) {
            throw_error(ErrorCode::invalid_punycode_label);
          }
        }
      }
      if (transform == DomainTransform::decode) info.converted = std::move(decoded);
    }
  } else if (check_lengths) {
    std::string encoded = backend.encode(label);
    std::size_t length = encoded.size();
    if (starts_with_xn_prefix(encoded)) length -= ace_prefix_length;
    if (length > max_dns_label_bytes) throw_error(ErrorCode::encoded_label_too_long);
    if (transform == DomainTransform::encode) info.converted = std::move(encoded);
  } else if (strict || transform == DomainTransform::encode) {
    std::string encoded = backend.encode(label);
    if (transform == DomainTransform::encode) info.converted = std::move(encoded);
  } else {
    // Only judged, so the code points go to a buffer on the stack.
    std::uint32_t points[max_label_bytes];
    utf8_to_codepoints(label.data(), label.size(), points);
  }
  return info;
}

namespace domain_detail {

std::size_t checked_name_length(std::string_view domain, bool check_lengths) {
  if (domain.empty()) throw_error(ErrorCode::domain_empty);
  std::size_t end = domain.size();
  if (domain.back() == '.') --end;
  if (end == 0) throw_error(ErrorCode::domain_empty);
  if (check_lengths && end > max_dns_name_bytes) throw_error(ErrorCode::domain_too_long);
  return end;
}

}  // namespace domain_detail
}  // namespace ravelin
