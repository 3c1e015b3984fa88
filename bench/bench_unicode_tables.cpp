// Per-code-point lookups of the generated tables, each set against a binary
// search over the same data stored as ranges (the form the sparse properties
// use), on host-like text: plain ASCII, and a mix of Latin, Cyrillic, Greek,
// Arabic, Devanagari and CJK.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/utf8.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;

namespace {

// Whole copies are appended until the size is reached and the surplus is cut off, so the last host
// may be incomplete: 3 points repeated to a size of 8 grow to 9 and are cut to 8. The text must
// hold at least one code point, or the loop would never end.
CodePoints repeat_to(const char* utf8, std::size_t size) {
  const CodePoints one = utf8_to_codepoints(utf8);
  CodePoints out;
  while (out.size() < size) out.insert(out.end(), one.begin(), one.end());
  out.resize(size);
  return out;
}

const CodePoints& ascii_text() {
  static const CodePoints text =
      repeat_to("www.example.com.mail.google.com.cdn-01.images.example.org.", 4096);
  return text;
}

// The size counts code points and not bytes, so both texts cost 4096 lookups per pass and their
// timings compare directly.
const CodePoints& mixed_text() {
  static const CodePoints text = repeat_to(
      "bücher.de.пример.рф.παράδειγμα.ελ.مثال.إختبار.उदाहरण.भारत.例え.テスト.中国."
      "Straße.ÅNGSTRÖM.café.",
      4096);
  return text;
}

const CodePoints& text_of(int which) { return which == 0 ? ascii_text() : mixed_text(); }

// Maximal runs of equal answers of a lookup over 0 .. last.
template <class Value>
struct Run {
  // No end is stored: a run reaches up to the start of the next one, and the final run up to the
  // last code point asked for.
  std::uint32_t start;
  Value value;
};

// Value cannot be deduced from the arguments, so callers name it. The lookup is called for each
// code point from 0 to last, 1 114 112 times for 0x10FFFF, which is why the callers keep the
// result.
template <class Value, class Lookup>
std::vector<Run<Value>> runs_of(Lookup lookup, std::uint32_t last) {
  std::vector<Run<Value>> runs;
  for (std::uint32_t cp = 0; cp <= last; ++cp) {
    const Value value = lookup(cp);
    // A run is added only where the answer changes: answers 0, 0, 5, 5, 0 give runs starting at 0,
    // 2 and 4. The first run starts at 0, and find_run depends on that.
    if (runs.empty() || !(runs.back().value == value)) runs.push_back({cp, value});
  }
  return runs;
}

template <class Value>
Value find_run(const std::vector<Run<Value>>& runs, std::uint32_t cp) {
  // Finds the first run that starts after cp; the one before it holds cp. With starts 0, 2 and 4,
  // cp 3 lands on 4 and steps back to 2.
  const auto after = std::upper_bound(runs.begin(), runs.end(), cp,
                                      [](std::uint32_t c, const Run<Value>& r) { return c < r.start; });
  // Stepping back is valid because the first run starts at 0, so the search cannot return the
  // beginning. An empty vector would break this.
  return std::prev(after)->value;
}

struct IdnaAnswer {
  IdnaStatus status;
  const std::uint32_t* mapping;
  std::uint32_t length;
  // Mappings are compared by address and not by content, so equal texts stored at two places count
  // as different answers and split a run.
  bool operator==(const IdnaAnswer& other) const {
    return status == other.status && mapping == other.mapping && length == other.length;
  }
};

IdnaAnswer idna_answer(std::uint32_t cp) {
  // Zeroed first, so that a field the lookup might leave unset still compares equal between
  // neighbouring code points.
  IdnaAnswer answer{};
  answer.status = u17::idna_lookup(cp, answer.mapping, answer.length);
  return answer;
}

void BM_CombiningClassTwoStage(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    unsigned sum = 0;
    // Adding up the answers and handing the sum to DoNotOptimize keeps the compiler from dropping
    // the lookups.
    for (std::uint32_t cp : text) sum += u17::combining_class(cp);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_CombiningClassRanges(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  // Being static, the runs are built once, before the timed loop, and are shared by both arguments
  // and by the repeated calls the library makes to settle its iteration count.
  static const auto runs = runs_of<std::uint8_t>(u17::combining_class, 0x10FFFF);
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint32_t cp : text) sum += find_run(runs, cp);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_BidiClassTwoStage(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint32_t cp : text) sum += static_cast<unsigned>(u17::bidi_class(cp));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_BidiClassRanges(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  static const auto runs = runs_of<BidiClass>(u17::bidi_class, 0x10FFFF);
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint32_t cp : text) sum += static_cast<unsigned>(find_run(runs, cp));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_IdnaLookupTwoStage(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::uint32_t cp : text) {
      const IdnaAnswer answer = idna_answer(cp);
      // Status and length both enter the sum, so the work matches BM_IdnaLookupRanges; the mapping
      // itself is not read.
      sum += static_cast<std::uint32_t>(answer.status) + answer.length;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_IdnaLookupRanges(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  // Each run carries a whole IdnaAnswer, so one search yields status, mapping and length together.
  static const auto runs = runs_of<IdnaAnswer>(idna_answer, 0x10FFFF);
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::uint32_t cp : text) {
      const IdnaAnswer answer = find_run(runs, cp);
      sum += static_cast<std::uint32_t>(answer.status) + answer.length;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_DecompositionTwoStage(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::uint32_t cp : text) {
      // Reset for each code point, so that a length from the previous one can never be counted
      // again.
      std::uint32_t length = 0;
      benchmark::DoNotOptimize(u17::canonical_decomposition(cp, length));
      sum += length;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// This times the table's own lookup directly, without runs built by runs_of.
void BM_JoiningTypeRanges(benchmark::State& state) {
  const CodePoints& text = text_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint32_t cp : text) sum += static_cast<unsigned>(u17::joining_type(cp));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Argument 0: ASCII host text; 1: mixed-script host text.
BENCHMARK(BM_CombiningClassTwoStage)->Arg(0)->Arg(1);
BENCHMARK(BM_CombiningClassRanges)->Arg(0)->Arg(1);
BENCHMARK(BM_BidiClassTwoStage)->Arg(0)->Arg(1);
BENCHMARK(BM_BidiClassRanges)->Arg(0)->Arg(1);
BENCHMARK(BM_IdnaLookupTwoStage)->Arg(0)->Arg(1);
BENCHMARK(BM_IdnaLookupRanges)->Arg(0)->Arg(1);
BENCHMARK(BM_DecompositionTwoStage)->Arg(0)->Arg(1);
BENCHMARK(BM_JoiningTypeRanges)->Arg(0)->Arg(1);

}  // namespace
