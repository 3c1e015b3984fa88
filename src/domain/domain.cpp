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
        const std::string again = backend.encode(decoded);
        if (!starts_with_xn_prefix(again) || again.compare(kPrefixLength, std::string::npos, label,
                                                           kPrefixLength, std::string::npos) != 0) {
          throw_error(ErrorCode::invalid_punycode_label);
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
    utf8_to_codepoints(label);
  }
  info.label = std::move(label);
  return info;
}

}  // namespace

ParsedDomain validate_and_parse_domain(const std::string& domain, const LabelBackend& backend,
                                       bool strict, bool verify_dns_length,
                                       DomainTransform transform) {
  if (domain.empty()) throw_error(ErrorCode::domain_empty);
  ParsedDomain parsed;
  std::size_t end = domain.size();
  if (domain.back() == '.') {
    parsed.trailing_dot = true;
    --end;
  }
  if (end == 0) throw_error(ErrorCode::domain_empty);
  const bool check_lengths = strict && verify_dns_length;
  if (check_lengths && end > kMaxDomainBytes) throw_error(ErrorCode::domain_too_long);

  const auto first = domain.begin();
  const auto last = first + static_cast<std::ptrdiff_t>(end);
  parsed.labels.reserve(static_cast<std::size_t>(std::count(first, last, '.')) + 1);
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    if (dot == std::string::npos || dot > end) dot = end;
    const std::size_t length = dot - start;
    if (length == 0) throw_error(ErrorCode::domain_empty_label);
    // Judged before the copy, so an oversized label costs nothing.
    if (length > kLabelLengthLimit) throw_error(ErrorCode::label_length_limit);
    parsed.labels.push_back(
        check_label(domain.substr(start, length), backend, strict, check_lengths, transform));
    if (dot == end) break;
    start = dot + 1;
  }
  return parsed;
}

}  // namespace ravelin
