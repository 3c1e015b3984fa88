#include "core/errors.hpp"

#include <cstddef>

namespace ravelin {
namespace {

struct CodeText {
  const char* name;
  const char* message;
};

constexpr CodeText code_texts[] = {
    {"invalid_punycode_digit", "Invalid punycode digit"},
    {"invalid_utf8_sequence", "Invalid UTF-8 sequence"},
    {"truncated_utf8_sequence", "Truncated UTF-8 sequence"},
    {"invalid_utf8_continuation", "Invalid UTF-8 continuation byte"},
    {"overlong_utf8_sequence", "Overlong UTF-8 sequence"},
    {"invalid_utf8_code_point", "Invalid UTF-8 code point"},
    {"invalid_unicode_code_point", "Invalid Unicode code point"},
    {"empty_domain_label", "Domain label cannot be empty"},
    {"invalid_punycode_label", "Invalid punycode label"},
    {"punycode_overflow", "Punycode overflow"},
    {"invalid_basic_code_point", "Invalid basic code point in punycode"},
    {"truncated_punycode_input", "Truncated punycode input"},
    {"decoded_code_point_out_of_range", "Decoded code point out of range"},
    {"domain_empty", "Domain name cannot be empty"},
    {"domain_too_long", "Domain name too long (max 253 characters)"},
    {"domain_empty_label", "Domain contains empty label"},
    {"domain_label_too_long", "Domain label too long (max 63 characters)"},
    {"domain_label_hyphen", "Domain label cannot start or end with hyphen"},
    {"ascii_domain_characters",
     "ASCII domain labels may contain only letters, numbers and hyphens"},
    {"looks_like_url",
     "input looks like a URL, not a domain label; extract the host first "
     "(e.g. siteparts::get_host())"},
    {"encoded_label_too_long", "Encoded punycode label exceeds 63 characters"},
    {"label_length_limit", "Domain label exceeds maximum supported length"},
    {"backend_failure", "Backend failure"},
};

constexpr std::size_t code_count = sizeof(code_texts) / sizeof(code_texts[0]);
static_assert(code_count == static_cast<std::size_t>(ErrorCode::backend_failure) + 1,
              "every ErrorCode needs a name and a message");

// Taken as unsigned so that negative values fall outside the table too.
bool in_range(ErrorCode code) noexcept {
  return static_cast<std::uint32_t>(code) < code_count;
}

std::string error_message(ErrorCode code, const std::string& detail) {
  if (!in_range(code)) {
    throw std::logic_error("ravelin: unhandled ErrorCode value " +
                           std::to_string(static_cast<std::int32_t>(code)));
  }
  if (code == ErrorCode::backend_failure && !detail.empty()) return detail;
  return code_texts[static_cast<std::size_t>(code)].message;
}

}  // namespace

const char* error_code_name(ErrorCode code) noexcept {
  return in_range(code) ? code_texts[static_cast<std::size_t>(code)].name
                        : "unknown_error";
}

void throw_error(ErrorCode code) { throw_error(code, std::string()); }

void throw_error(ErrorCode code, const std::string& detail) {
  throw RavelinError(code, error_message(code, detail));
}

}  // namespace ravelin
