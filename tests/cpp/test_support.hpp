// Small helpers shared by the C++ test files.
#pragma once

#include <string>

#include "core/errors.hpp"

namespace ravelin_test {

// "ok", or the name of the error code that f throws.
template <typename F>
std::string outcome(F&& f) {
  try {
    f();
  } catch (const ravelin::RavelinError& e) {
    return ravelin::error_code_name(e.code());
  }
  return "ok";
}

// Bytes as lower-case hex, for failure messages that must show every byte.
inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

}  // namespace ravelin_test
