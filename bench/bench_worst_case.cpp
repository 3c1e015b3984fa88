// Worst-case inputs from 1 KiB to 1 MiB of UTF-8: every routine must stay
// linear (doubling the input at most doubles the time, with some slack for
// caches) and answer any single input of up to 1 MiB within 20 ms. Each case
// is the shape that would expose a quadratic step: long runs of marks for the
// canonical ordering, many distinct code points for the Punycode encoder,
// joiners for the context walks, many labels for the splitting, long "xn--"
// labels for the decoder, and a character that maps to six code points for
// every step after mapping.
//
// Read the figures side by side: time per byte (the bytes_per_second
// counter) should stay flat down each family. bench/worst_case.sh (make
// worst-case) runs it with repetitions and prints times and doubling ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "domain/service.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "punycode/punycode.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

using namespace ravelin;

namespace {

constexpr std::int64_t kMin = 1 << 10;
constexpr std::int64_t kMax = 1 << 20;

// Repeats a UTF-8 unit after a head until the text reaches size bytes (it
// never ends inside a unit, so it may fall a few bytes short).
std::string fill(const std::string& head, const std::string& unit, std::size_t size) {
  std::string text = head;
  while (text.size() + unit.size() <= size) text += unit;
  return text;
}

std::string utf8(std::initializer_list<std::uint32_t> points) {
  std::string out;
  for (const std::uint32_t cp : points) append_utf8(out, cp);
  return out;
}

// Code points that are valid in a label, left-to-right, no combining mark
// and not changed by NFC: the CJK ideographs of the supplementary planes,
// about 65,000 of them. All take four bytes in UTF-8, so every length holds
// the same number of code points per byte; a label longer than 256 KiB
// starts over with the first of them.
const CodePoints& distinct_letters() {
  static const CodePoints letters = [] {
    CodePoints out;
    const std::uint32_t ranges[][2] = {{0x20000, 0x2A6DF}, {0x2A700, 0x2B739},
                                       {0x2B740, 0x2B81D}, {0x2B820, 0x2CEA1},
                                       {0x2CEB0, 0x2EBE0}, {0x30000, 0x3134A}};
    for (const auto& range : ranges) {
      for (std::uint32_t cp = range[0]; cp <= range[1]; ++cp) {
        const std::uint32_t* mapping = nullptr;
        std::uint32_t length = 0;
        if (u17::idna_lookup(cp, mapping, length) == IdnaStatus::valid &&
            u17::bidi_class(cp) == BidiClass::L && u17::combining_class(cp) == 0) {
          out.push_back(cp);
        }
      }
    }
    return out;
  }();
  return letters;
}

std::string distinct_label(std::size_t size) {
  const CodePoints& letters = distinct_letters();
  std::string text;
  for (std::size_t i = 0;; ++i) {
    std::string next;
    append_utf8(next, letters[i % letters.size()]);
    if (text.size() + next.size() > size) break;
    text += next;
  }
  return text;
}

// Every length from kMin to kMax, doubling. With repetitions, the fastest
// one is reported as the "min" aggregate: on a shared machine the other
// repetitions add whatever else ran at the time.
void over_lengths(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);
  b->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

const NormalizeOptions kOptions{false, false, false, UnicodeVersion::v17_0_0};

void run_host(benchmark::State& state, const std::string& host) {
  bool ok = false;
  for (auto _ : state) {
    const NormalizeResult result = host_normalize_one(host, kOptions);
    ok = result.ok;
    benchmark::DoNotOptimize(result.value.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(host.size()));
  state.counters["ok"] = ok;
}

// U+3316 repeated: one label that mapping makes six code points per
// character, twice as many as its bytes, to check, write and encode.
void BM_HostExpansion(benchmark::State& state) {
  run_host(state, fill("", utf8({0x3316}), static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostExpansion)->Apply(over_lengths);

// 'a' and then U+0301 U+0327 repeated: one label whose run of marks must be
// put into canonical order, composed and encoded.
void BM_HostAlternatingMarks(benchmark::State& state) {
  run_host(state, fill("a", utf8({0x0301, 0x0327}), static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostAlternatingMarks)->Apply(over_lengths);

// One label of (almost) only distinct code points: the Punycode encoder's
// worst case.
void BM_HostDistinctCodePoints(benchmark::State& state) {
  run_host(state, distinct_label(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostDistinctCodePoints)->Apply(over_lengths);

// U+0628 and then U+200C U+0628 repeated: every non-joiner passes its
// contexts, and the right-to-left label goes through the bidi rule.
void BM_HostJoiners(benchmark::State& state) {
  run_host(state, fill(utf8({0x0628}), utf8({0x200C, 0x0628}),
                       static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostJoiners)->Apply(over_lengths);

// A virama and then U+200D repeated after U+0915 U+094D: joiners that pass
// on the virama rule, each right after the one before.
void BM_HostViramaJoiners(benchmark::State& state) {
  run_host(state, fill(utf8({0x0915}), utf8({0x094D, 0x200D, 0x0915}),
                       static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostViramaJoiners)->Apply(over_lengths);

// Many short labels, half of them non-ASCII, half "xn--" to be decoded.
void BM_HostManyLabels(benchmark::State& state) {
  run_host(state, fill("a", utf8({'.', 0xFC, 'b'}) + ".xn--bcher-kva",
                       static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostManyLabels)->Apply(over_lengths);

// One "xn--" label as long as the input: refused by the decoder's length
// limit, but only after mapping and NFC have seen all of it.
void BM_HostLongAceLabel(benchmark::State& state) {
  run_host(state, fill("xn--", "a", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostLongAceLabel)->Apply(over_lengths);

// Many "xn--" labels of the longest length the decoder accepts (1024 bytes,
// decoding to 1020 times U+0080): the decoder's own worst case, repeated.
// The last label is cut to what is left, so that every length is filled.
void BM_HostMaxLengthAceLabels(benchmark::State& state) {
  const std::string label = "xn--" + std::string(1020, 'a');
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string host = fill(label, "." + label, size);
  if (host.size() + 6 <= size) host += ".xn--" + std::string(size - host.size() - 5, 'a');
  run_host(state, host);
}
BENCHMARK(BM_HostMaxLengthAceLabels)->Apply(over_lengths);

// "xn--" labels in which the decoder puts every code point in front of all
// the others (CJK ideographs in falling order, as many as max_bytes hold),
// so each one moves the whole label decoded so far.
std::string front_insertion_label(std::size_t max_bytes) {
  std::string best;
  for (std::uint32_t count = 1;; ++count) {
    CodePoints points;
    for (std::uint32_t k = 0; k < count; ++k) points.push_back(0x4E00 + count - 1 - k);
    std::string label = punycode_encode_label_fallback(codepoints_to_utf8(points));
    if (label.size() > max_bytes) return best;
    best = std::move(label);
  }
}

// Such labels of up to 1024 bytes filling size, the last one cut to what is
// left, so that every length holds the same shape throughout.
std::string front_insertion_host(std::size_t size) {
  static const std::string label = front_insertion_label(1024);
  std::string host = fill(label, "." + label, size);
  if (host.size() + 16 <= size) host += "." + front_insertion_label(size - host.size() - 1);
  return host;
}

void BM_HostFrontInsertionLabels(benchmark::State& state) {
  run_host(state, front_insertion_host(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostFrontInsertionLabels)->Apply(over_lengths);

// The skeleton and the safe display form on the shapes that cost them most:
// a run of marks to put in order twice, labels that are kept and so written
// in xn-- form again, and a label of distinct code points.
void run_security(benchmark::State& state, const std::string& host, bool skeleton) {
  std::string unicode;
  std::string out;
  DisplayRule rule = DisplayRule::none;
  bool ok = false;
  for (auto _ : state) {
    const HostOutcome outcome =
        skeleton ? host_skeleton_into(host.data(), host.size(), kOptions, unicode, out)
                 : host_to_display_into(host.data(), host.size(), kOptions, unicode, out, rule);
    ok = outcome.ok;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(host.size()));
  state.counters["ok"] = ok;
}

void BM_SkeletonAlternatingMarks(benchmark::State& state) {
  run_security(state, fill("a", utf8({0x0301, 0x0327}), static_cast<std::size_t>(state.range(0))),
               true);
}
BENCHMARK(BM_SkeletonAlternatingMarks)->Apply(over_lengths);

void BM_DisplayAlternatingMarks(benchmark::State& state) {
  run_security(state, fill("a", utf8({0x0301, 0x0327}), static_cast<std::size_t>(state.range(0))),
               false);
}
BENCHMARK(BM_DisplayAlternatingMarks)->Apply(over_lengths);

void BM_SkeletonFrontInsertionLabels(benchmark::State& state) {
  run_security(state, front_insertion_host(static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_SkeletonFrontInsertionLabels)->Apply(over_lengths);

void BM_DisplayFrontInsertionLabels(benchmark::State& state) {
  run_security(state, front_insertion_host(static_cast<std::size_t>(state.range(0))), false);
}
BENCHMARK(BM_DisplayFrontInsertionLabels)->Apply(over_lengths);

void BM_SkeletonExpansion(benchmark::State& state) {
  run_security(state, fill("", utf8({0x3316}), static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_SkeletonExpansion)->Apply(over_lengths);

void BM_DisplayExpansion(benchmark::State& state) {
  run_security(state, fill("", utf8({0x3316}), static_cast<std::size_t>(state.range(0))), false);
}
BENCHMARK(BM_DisplayExpansion)->Apply(over_lengths);

void BM_DisplayDistinctCodePoints(benchmark::State& state) {
  run_security(state, distinct_label(static_cast<std::size_t>(state.range(0))), false);
}
BENCHMARK(BM_DisplayDistinctCodePoints)->Apply(over_lengths);

// The Punycode encoder alone on the distinct-code-point label.
void BM_EncodeDistinctCodePoints(benchmark::State& state) {
  const std::string label = distinct_label(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(punycode_encode_label_fallback(label));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(label.size()));
}
BENCHMARK(BM_EncodeDistinctCodePoints)->Apply(over_lengths);

// The domain service on a long name of short labels, each direction on its
// own (domain processing bounds each label, not the name).
const PunycodeService kService(true, false);

std::string service_encoded(std::int64_t size) {
  return fill("xn--bcher-kva", ".xn--bcher-kva", static_cast<std::size_t>(size));
}

void BM_ServiceEncodeManyLabels(benchmark::State& state) {
  const std::string decoded = kService.decode_domain(service_encoded(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kService.encode_domain(decoded));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(decoded.size()));
}
BENCHMARK(BM_ServiceEncodeManyLabels)->Apply(over_lengths);

void BM_ServiceDecodeFrontInsertionLabels(benchmark::State& state) {
  const std::string encoded = front_insertion_host(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kService.decode_domain(encoded));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(encoded.size()));
}
BENCHMARK(BM_ServiceDecodeFrontInsertionLabels)->Apply(over_lengths);

void BM_ServiceDecodeManyLabels(benchmark::State& state) {
  const std::string encoded = service_encoded(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kService.decode_domain(encoded));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(encoded.size()));
}
BENCHMARK(BM_ServiceDecodeManyLabels)->Apply(over_lengths);

// nfc alone on 'a' and a run of alternating marks, as code points.
void BM_NfcAlternatingMarks(benchmark::State& state) {
  const CodePoints input =
      utf8_to_codepoints(fill("a", utf8({0x0301, 0x0327}), static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(nfc<u17::Tables>(input).data());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NfcAlternatingMarks)->Apply(over_lengths);

}  // namespace
