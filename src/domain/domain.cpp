#include "domain/domain.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "punycode/punycode.hpp"

namespace ravelin {
namespace {

constexpr std::size_t kMaxDomainBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;
constexpr std::size_t kLabelLengthLimit = 1024;
constexpr std::size_t kPrefixLength = 4;

// Explicit ASCII ranges: the process locale must not make Latin-1 bytes
// letters.
bool is_ascii_alnum(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The label is at least one byte and at most kLabelLengthLimit bytes.
LabelInfo check_label(std::string label, const LabelBackend& backend, bool strict,
                      bool check_lengths, DomainTransform transform) {
  LabelInfo info;
  info.has_xn_prefix = starts_with_xn_prefix(label);
  if (strict && (label.front() == '-' || label.back() == '-')) {
    throw_error(ErrorCode::domain_label_hyphen);
  }
  for (const char byte : label) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80) {
      info.is_ascii = false;
    } else if (strict && !is_ascii_alnum(c) && c != '-') {
      throw_error(ErrorCode::ascii_domain_characters);
    }
  }
  info.needs_encoding = !info.is_ascii;

  if (info.is_ascii) {
    info.is_ace = info.has_xn_prefix;
    if (check_lengths && label.size() > kMaxLabelBytes) {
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
              again.compare(kPrefixLength, std::string::npos, label, kPrefixLength,
                            std::string::npos) != 0) {
            throw_error(ErrorCode::invalid_punycode_label);
          }
        }
      }
      if (transform == DomainTransform::decode) info.converted = std::move(decoded);
    }
  } else if (check_lengths) {
    std::string encoded = backend.encode(label);
    std::size_t length = encoded.size();
    if (starts_with_xn_prefix(encoded)) length -= kPrefixLength;
    if (length > kMaxLabelBytes) throw_error(ErrorCode::encoded_label_too_long);
    if (transform == DomainTransform::encode) info.converted = std::move(encoded);
  } else if (strict || transform == DomainTransform::encode) {
    std::string encoded = backend.encode(label);
    if (transform == DomainTransform::encode) info.converted = std::move(encoded);
  } else {
    // Only judged, so the code points go to a buffer on the stack.
    std::uint32_t points[kLabelLengthLimit];
    utf8_to_codepoints(label.data(), label.size(), points);
  }
  info.label = std::move(label);
  return info;
}

}  // namespace

bool for_each_domain_label(const std::string& domain, const LabelBackend& backend, bool strict,
                           bool verify_dns_length, DomainTransform transform,
                           const std::function<void(LabelInfo&)>& take) {
  if (domain.empty()) throw_error(ErrorCode::domain_empty);
  std::size_t end = domain.size();
  const bool trailing_dot = domain.back() == '.';
  if (trailing_dot) --end;
  if (end == 0) throw_error(ErrorCode::domain_empty);
  const bool check_lengths = strict && verify_dns_length;
  if (check_lengths && end > kMaxDomainBytes) throw_error(ErrorCode::domain_too_long);

  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    if (dot == std::string::npos || dot > end) dot = end;
    const std::size_t length = dot - start;
    if (length == 0) throw_error(ErrorCode::domain_empty_label);
    // Judged before the copy, so an oversized label costs nothing.
    if (length > kLabelLengthLimit) throw_error(ErrorCode::label_length_limit);
    LabelInfo info =
        check_label(domain.substr(start, length), backend, strict, check_lengths, transform);
    take(info);
    if (dot == end) break;
    start = dot + 1;
  }
  return trailing_dot;
}

ParsedDomain validate_and_parse_domain(const std::string& domain, const LabelBackend& backend,
                                       bool strict, bool verify_dns_length,
                                       DomainTransform transform) {
  ParsedDomain parsed;
  if (!domain.empty()) {
    // One label more than there are dots, not counting a final one.
    const auto dots = static_cast<std::size_t>(std::count(domain.begin(), domain.end(), '.'));
    parsed.labels.reserve(dots + (domain.back() == '.' ? 0 : 1));
  }
  parsed.trailing_dot = for_each_domain_label(
      domain, backend, strict, verify_dns_length, transform,
      [&parsed](LabelInfo& info) { parsed.labels.push_back(std::move(info)); });
  return parsed;
}

}  // namespace ravelin
