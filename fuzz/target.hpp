// What a fuzz target does with a broken invariant: print it and abort, which
// libFuzzer reports as a crash and saves the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ravelin_fuzz {

inline void require(const std::string& failure) {
  if (failure.empty()) return;
  std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
  std::abort();
}

}  // namespace ravelin_fuzz
