// nonspacing_marks: the same nonspacing mark twice in a row, or more than
// four in a row, in the label's NFD. Stacked marks can hide a letter's shape
// or fake one that is not there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "security/scratch.hpp"

namespace ravelin {
namespace security_detail {

// Runs of nonspacing marks, read one code point at a time.
struct MarkRun {
  std::uint32_t previous = 0;
  std::size_t length = 0;

  // False when cp breaks the rule.
  bool add(std::uint32_t cp, bool nonspacing) noexcept {
    if (!nonspacing) {
      length = 0;
      return true;
    }
    const bool repeated = length != 0 && previous == cp;
    previous = cp;
    return !repeated && ++length <= 4;
  }
};

// Runs of nonspacing marks with a starter on each side, read as the NFD is:
// canonical ordering permutes marks only between starters, so such a run
// keeps its length in any order. Classes are looked up only at a run's ends.
template <class Tables>
struct StarterBoundedMarks {
  std::size_t length = 0;
  bool opened_by_starter = false;
  bool broken = false;

  // cp, nonspacing or not, comes after the code point previous holds.
  void step(std::uint32_t cp, bool nonspacing, LazyClass<Tables>& previous) noexcept {
    if (nonspacing) {
      if (length == 0) opened_by_starter = previous.get() == 0;
      ++length;
    } else if (length != 0) {
      close(cp);
    }
  }
  // cp ends a run.
  void close(std::uint32_t cp) noexcept {
    if (length > 4 && opened_by_starter && combining_class_of<Tables>(cp) == 0) broken = true;
    length = 0;
  }
  bool broken_at_end() const noexcept { return broken || (length > 4 && opened_by_starter); }
};

// The marks rule on the NFD written out, for labels whose marks need
// reordering.
template <class Tables>
bool nfd_marks_broken_ordered(const char* label, std::size_t size, SecurityScratch& scratch) {
  std::size_t count = 0;
  if (!decode_into(label, size, scratch.points, count)) return false;
  const std::size_t nfd_size =
      nfd_into<Tables>(scratch.points.data.get(), count, scratch.nfd, scratch.order);
  const std::uint32_t* nfd = scratch.nfd.data.get();
  MarkRun marks;
  return any_in_polled_chunks(0, nfd_size, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t cp = nfd[i];
      const bool nonspacing =
          cp >= 0x80 && (Tables::security(cp).flags & SecurityFlag::nonspacing_mark) != 0;
      if (!marks.add(cp, nonspacing)) return true;
    }
    return false;
  });
}

}  // namespace security_detail
}  // namespace ravelin
