// How many cases a long randomised comparison runs in this build.
//
// The plain build runs each test's full count. Under AddressSanitizer and
// UndefinedBehaviorSanitizer a case costs ten to twenty-five times as much,
// and what they look for (a bad access, undefined behaviour, a leak) shows
// on a few thousand varied cases as it does on a hundred thousand: the
// sanitizer build (CMake option RAVELIN_SANITIZE, which defines
// RAVELIN_SANITIZED_TESTS) runs a tenth of them, and `make fuzz` searches
// far wider than either.
#pragma once

namespace ravelin_test {

#ifdef RAVELIN_SANITIZED_TESTS
inline constexpr int random_case_divisor = 10;
#else
inline constexpr int random_case_divisor = 1;
#endif

// The number of cases to run in place of full. A floor that a test holds its
// cases to (so many hosts accepted, so many rejected) is scaled by the same
// call, so that the test still proves what it did on the full count.
constexpr int random_cases(int full) { return full / random_case_divisor; }

}  // namespace ravelin_test
