// Text for failure messages of the tests and fuzz checks, showing every byte
// or code point whatever the terminal makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelin_test {

// Bytes as lower-case hex, two digits each: "c3bc".
std::string hex(const std::string& bytes);
// A code point as "U+00FC".
std::string hex(std::uint32_t code_point);
// Code points as "U+0062 U+00FC".
std::string hex(const std::vector<std::uint32_t>& points);

}  // namespace ravelin_test
