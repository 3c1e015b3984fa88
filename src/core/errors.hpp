// Error codes and the one exception type of the library.
//
// Every failure the library detects is thrown as a RavelinError carrying an
// ErrorCode and that code's fixed English message. Codes are stable: R users
// see their names through validate_domain(), so never renumber or rename them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ravelin {

enum class ErrorCode : std::int32_t {
  invalid_punycode_digit = 0,
  invalid_utf8_sequence = 1,
  truncated_utf8_sequence = 2,
  invalid_utf8_continuation = 3,
  overlong_utf8_sequence = 4,
  invalid_utf8_code_point = 5,
  invalid_unicode_code_point = 6,
  empty_domain_label = 7,
  invalid_punycode_label = 8,
  punycode_overflow = 9,
  invalid_basic_code_point = 10,
  truncated_punycode_input = 11,
  decoded_code_point_out_of_range = 12,
  domain_empty = 13,
  domain_too_long = 14,
  domain_empty_label = 15,
  domain_label_too_long = 16,
  domain_label_hyphen = 17,
  ascii_domain_characters = 18,
  looks_like_url = 19,
  encoded_label_too_long = 20,
  label_length_limit = 21,
  backend_failure = 22,
};

class RavelinError : public std::runtime_error {
 public:
  RavelinError(ErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}

  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

// The snake_case name of a code; "unknown_error" for any value outside the
// enumeration (negative values included).
const char* error_code_name(ErrorCode code) noexcept;

// Both forms throw RavelinError. Only backend_failure uses the detail (an
// empty detail gives "Backend failure"). A value outside the enumeration is a
// programming error and throws std::logic_error instead.
[[noreturn]] void throw_error(ErrorCode code);
[[noreturn]] void throw_error(ErrorCode code, const std::string& detail);

}  // namespace ravelin
