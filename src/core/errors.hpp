// Error codes and the one exception type of the library.
//
// Every failure the library detects is thrown as a RavelinError carrying an
// ErrorCode and that code's fixed English message. Codes are stable: R users
// see their names through validate_domain(), so never renumber or rename them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ravelin {

// The one list of codes: X(name, value, message). The enumeration, the
// names and the messages are all expanded from it, so they cannot drift.
#define RAVELIN_ERROR_CODES(X)                                                          \
  X(invalid_punycode_digit, 0, "Invalid punycode digit")                               \
  X(invalid_utf8_sequence, 1, "Invalid UTF-8 sequence")                                \
  X(truncated_utf8_sequence, 2, "Truncated UTF-8 sequence")                            \
  X(invalid_utf8_continuation, 3, "Invalid UTF-8 continuation byte")                   \
  X(overlong_utf8_sequence, 4, "Overlong UTF-8 sequence")                              \
  X(invalid_utf8_code_point, 5, "Invalid UTF-8 code point")                            \
  X(invalid_unicode_code_point, 6, "Invalid Unicode code point")                       \
  X(empty_domain_label, 7, "Domain label cannot be empty")                             \
  X(invalid_punycode_label, 8, "Invalid punycode label")                               \
  X(punycode_overflow, 9, "Punycode overflow")                                         \
  X(invalid_basic_code_point, 10, "Invalid basic code point in punycode")              \
  X(truncated_punycode_input, 11, "Truncated punycode input")                          \
  X(decoded_code_point_out_of_range, 12, "Decoded code point out of range")            \
  X(domain_empty, 13, "Domain name cannot be empty")                                   \
  X(domain_too_long, 14, "Domain name too long (max 253 characters)")                  \
  X(domain_empty_label, 15, "Domain contains empty label")                             \
  X(domain_label_too_long, 16, "Domain label too long (max 63 characters)")            \
  X(domain_label_hyphen, 17, "Domain label cannot start or end with hyphen")           \
  X(ascii_domain_characters, 18,                                                       \
    "ASCII domain labels may contain only letters, numbers and hyphens")               \
  X(looks_like_url, 19,                                                                \
    "input looks like a URL, not a domain label; extract the host first "              \
    "(e.g. ravelin::url_host())")                                                      \
  X(encoded_label_too_long, 20, "Encoded punycode label exceeds 63 characters")        \
  X(label_length_limit, 21, "Domain label exceeds maximum supported length")           \
  X(backend_failure, 22, "Backend failure")

#define RAVELIN_ERROR_ENUMERATOR(NAME, VALUE, MESSAGE) NAME = VALUE,
enum class ErrorCode : std::int32_t { RAVELIN_ERROR_CODES(RAVELIN_ERROR_ENUMERATOR) };
#undef RAVELIN_ERROR_ENUMERATOR

class RavelinError : public std::runtime_error {
 public:
  RavelinError(ErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}

  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

#define RAVELIN_ERROR_ONE(NAME, VALUE, MESSAGE) +1
constexpr std::size_t error_code_count = 0 RAVELIN_ERROR_CODES(RAVELIN_ERROR_ONE);
#undef RAVELIN_ERROR_ONE

// The message a RavelinError of the code carries (backend_failure's without
// a detail); nullptr for a value outside the enumeration.
const char* error_code_message(ErrorCode code) noexcept;

// The snake_case name of a code; "unknown_error" for any value outside the
// enumeration (negative values included).
const char* error_code_name(ErrorCode code) noexcept;

// Both forms throw RavelinError. Only backend_failure uses the detail (an
// empty detail gives "Backend failure"). A value outside the enumeration is a
// programming error and throws std::logic_error instead.
[[noreturn]] void throw_error(ErrorCode code);
[[noreturn]] void throw_error(ErrorCode code, const std::string& detail);

}  // namespace ravelin
