// Worst-case inputs from 1 KiB to 1 MiB of UTF-8: every routine must stay
// linear (doubling the input at most doubles the time, with some slack for
// caches) and answer any single input of up to 1 MiB within 20 ms. Each case
// is the shape that would expose a quadratic step: long runs of marks for the
// canonical ordering, many distinct code points for the Punycode encoder,
// joiners for the context walks, many labels for the splitting, and long
// "xn--" labels for the decoder.
//
// Read the figures side by side: time per byte (the bytes_per_second
// counter) should stay flat down each family.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "domain/service.hpp"
#include "host/normalize.hpp"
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
// and not changed by NFC: CJK ideographs of the BMP and of the supplementary
// planes, then Hangul syllables. Enough to give a 1 MiB label almost only
// distinct code points.
const CodePoints& distinct_letters() {
  static const CodePoints letters = [] {
    CodePoints out;
    const std::uint32_t ranges[][2] = {
        {0x20000, 0x2A6DF}, {0x2A700, 0x2B739}, {0x2B740, 0x2B81D}, {0x2B820, 0x2CEA1},
        {0x2CEB0, 0x2EBE0}, {0x30000, 0x3134A}, {0x4E00, 0x9FFF},   {0xAC00, 0xD7A3}};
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

// 'a' and then U+0301 U+0327 repeated: one label whose run of marks must be
// put into canonical order, composed and encoded.
void BM_HostAlternatingMarks(benchmark::State& state) {
  run_host(state, fill("a", utf8({0x0301, 0x0327}), static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostAlternatingMarks)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// One label of (almost) only distinct code points: the Punycode encoder's
// worst case.
void BM_HostDistinctCodePoints(benchmark::State& state) {
  run_host(state, distinct_label(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostDistinctCodePoints)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// U+0628 and then U+200C U+0628 repeated: every non-joiner passes its
// contexts, and the right-to-left label goes through the bidi rule.
void BM_HostJoiners(benchmark::State& state) {
  run_host(state, fill(utf8({0x0628}), utf8({0x200C, 0x0628}),
                       static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostJoiners)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// A virama and then U+200D repeated after U+0915 U+094D: joiners that pass
// on the virama rule, each right after the one before.
void BM_HostViramaJoiners(benchmark::State& state) {
  run_host(state, fill(utf8({0x0915}), utf8({0x094D, 0x200D, 0x0915}),
                       static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostViramaJoiners)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// Many short labels, half of them non-ASCII, half "xn--" to be decoded.
void BM_HostManyLabels(benchmark::State& state) {
  run_host(state, fill("a", utf8({'.', 0xFC, 'b'}) + ".xn--bcher-kva",
                       static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostManyLabels)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// One "xn--" label as long as the input: refused by the decoder's length
// limit, but only after mapping and NFC have seen all of it.
void BM_HostLongAceLabel(benchmark::State& state) {
  run_host(state, fill("xn--", "a", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostLongAceLabel)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// Many "xn--" labels of the longest length the decoder accepts (1024 bytes,
// decoding to 1020 times U+0080): the decoder's own worst case, repeated.
void BM_HostMaxLengthAceLabels(benchmark::State& state) {
  const std::string label = "xn--" + std::string(1020, 'a');
  run_host(state, fill(label, "." + label, static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HostMaxLengthAceLabels)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// The Punycode encoder alone on the distinct-code-point label.
void BM_EncodeDistinctCodePoints(benchmark::State& state) {
  const std::string label = distinct_label(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(punycode_encode_label_fallback(label));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(label.size()));
}
BENCHMARK(BM_EncodeDistinctCodePoints)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// The domain service in both directions on a long name of short labels
// (domain processing bounds each label, not the name).
void BM_ServiceManyLabels(benchmark::State& state) {
  const PunycodeService service(true, false);
  const std::string encoded = fill("xn--bcher-kva", ".xn--bcher-kva", static_cast<std::size_t>(state.range(0)));
  const std::string decoded = service.decode_domain(encoded);
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.encode_domain(decoded));
    benchmark::DoNotOptimize(service.decode_domain(encoded));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(encoded.size() + decoded.size()));
}
BENCHMARK(BM_ServiceManyLabels)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

// nfc alone on 'a' and a run of alternating marks, as code points.
void BM_NfcAlternatingMarks(benchmark::State& state) {
  const CodePoints input =
      utf8_to_codepoints(fill("a", utf8({0x0301, 0x0327}), static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(nfc<u17::Tables>(input).data());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NfcAlternatingMarks)->RangeMultiplier(2)->Range(kMin, kMax)->Unit(benchmark::kMicrosecond);

}  // namespace
