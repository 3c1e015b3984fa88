// NFC: the quick check on text already in NFC, the full path on decomposed
// text, and long runs of combining marks, where the linear ordering is set
// against plain insertion (quadratic) on the same input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/utf8.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;

namespace {

// 'a' followed by n marks alternating between classes 230 (U+0301) and 220
// (U+0316): the worst case for insertion, every mark moves past half the run.
CodePoints alternating_run(std::size_t n) {
  CodePoints points{0x61};
  for (std::size_t i = 0; i < n; ++i) points.push_back(i % 2 ? 0x0316 : 0x0301);
  return points;
}

void insertion_order(CodePoints& points) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::uint32_t x = points[i];
    const std::uint8_t cx = u17::combining_class(x);
    if (cx == 0) continue;
    std::size_t j = i;
    while (j > 0 && u17::combining_class(points[j - 1]) > cx) {
      points[j] = points[j - 1];
      --j;
    }
    points[j] = x;
  }
}

void BM_NfcLongRun(benchmark::State& state) {
  const CodePoints input = alternating_run(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nfc<u17::Tables>(input));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NfcLongRun)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);

void BM_OrderLinear(benchmark::State& state) {
  const CodePoints input = alternating_run(static_cast<std::size_t>(state.range(0)));
  ScratchBlock<std::uint32_t> scratch;
  for (auto _ : state) {
    CodePoints points = input;
    nfc_detail::canonical_order(
        points.data(), points.size(), [](std::uint32_t cp) { return u17::combining_class(cp); },
        scratch);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderLinear)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);

// Plain insertion only up to 64K marks: beyond that a single run takes seconds.
void BM_OrderInsertion(benchmark::State& state) {
  const CodePoints input = alternating_run(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CodePoints points = input;
    insertion_order(points);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderInsertion)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMicrosecond);

// Typical host-name text already in NFC: answered by the quick check.
void BM_NfcAlreadyNfc(benchmark::State& state) {
  const CodePoints input = utf8_to_codepoints(
      "b\xC3\xBC" "cher-m\xC3\xBC" "nchen-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E-"
      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80-\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8");
  for (auto _ : state) benchmark::DoNotOptimize(nfc<u17::Tables>(input));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_NfcAlreadyNfc);

// The same text with its accents decomposed: the full path.
void BM_NfcDecomposed(benchmark::State& state) {
  const CodePoints input{0x62, 0x75, 0x0308, 0x63, 0x68, 0x65, 0x72, 0x2D, 0x6D, 0x75, 0x0308,
                         0x6E, 0x63, 0x68, 0x65, 0x6E, 0x2D, 0x1100, 0x1161, 0x11A8, 0x41,
                         0x030A, 0x0301, 0x65, 0x0327, 0x0301};
  for (auto _ : state) benchmark::DoNotOptimize(nfc<u17::Tables>(input));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_NfcDecomposed);

}  // namespace
