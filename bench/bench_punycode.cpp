// The label codec on short real-world labels, on labels at the 1024-byte
// domain limit, and the encoder on a 1 MB label (host normalisation takes
// labels of any length), and whole names through the service. The reference
// (scan) encoder and the sorted encoder run side by side with the short-label
// path, so that the length where the codec switches can be checked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "domain/service.hpp"
#include "punycode/punycode.hpp"
#include "support/punycode_reference.hpp"

using namespace ravelin;

namespace {

// The list is built on the first call and lives until the program ends, so later calls inside a
// timed loop hand out a reference and never copy the ten strings. Callers divide by its size, so a
// label added here changes the per-label averages of every short benchmark.
const std::vector<std::string>& short_labels() {
  static const std::vector<std::string> labels = {
      "b\u00fccher",
      "M\u00fcnchen",
      "\u65e5\u672c\u8a9e",
      "\u043f\u0440\u0438\u043c\u0435\u0440",
      "\u0645\u062b\u0627\u0644\u0625\u062e\u062a\u0628\u0627\u0631",
      "\u4f8b\u3048\u30c6\u30b9\u30c8",
      "espa\u00f1ol-ni\u00f1o",
      "\u0915\u0941\u0915\u0930\u094d\u0938\u0947\u0915\u0941\u0921\u093c\u0947",
      "\u03b4\u03bf\u03ba\u03b9\u03bc\u03ae",
      "caf\u00e9-cr\u00e8me-br\u00fbl\u00e9e",
  };
  return labels;
}

const std::vector<std::string>& short_encoded() {
  // The decoder's input is derived from short_labels with the encoder, so the two lists stay in
  // step: entry i here is the encoded form of label i there.
  static const std::vector<std::string> encoded = [] {
    std::vector<std::string> out;
    for (const std::string& label : short_labels())
      out.push_back(punycode_encode_label_fallback(label));
    return out;
  }();
  return encoded;
}

// Code points from the CJK block, nearly all distinct: the worst case of the
// scan, one pass over the label per distinct value.
CodePoints distinct_points(std::size_t max_bytes, std::uint64_t seed) {
  // A fixed seed gives the same points on every call with the same arguments, which lets separate
  // benchmarks work on identical text.
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<std::uint32_t> cjk(0x4E00, 0x9FFF);
  CodePoints points;
  // Every value from U+4E00 to U+9FFF takes three bytes in UTF-8, so the loop counts bytes without
  // encoding. A limit of 1024 gives 341 points, 1023 bytes in all; a limit below 3 gives none.
  for (std::size_t bytes = 0; bytes + 3 <= max_bytes; bytes += 3) points.push_back(cjk(rng));
  return points;
}

// Latin text with accents: many ASCII, few distinct non-ASCII values.
CodePoints latin_points(std::size_t max_bytes, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  // Eleven accented letters, all between U+0080 and U+07FF and so two bytes each in UTF-8; the
  // byte count below relies on that.
  const std::u32string accents =
      U"\u00e0\u00e1\u00e2\u00e4\u00e7\u00e8\u00e9\u00ea\u00ee\u00f6\u00fc";
  CodePoints points;
  std::size_t bytes = 0;
  // Going on only while two bytes are free means that either branch fits. With a limit of 1024 the
  // text ends at 1023 or 1024 bytes.
  while (bytes + 2 <= max_bytes) {
    // About one code point in six is an accent; the others are letters from a to z at one byte
    // each.
    if (rng() % 6 == 0) {
      points.push_back(accents[rng() % accents.size()]);
      bytes += 2;
    } else {
      points.push_back('a' + static_cast<std::uint32_t>(rng() % 26));
      bytes += 1;
    }
  }
  return points;
}

// The encoder gets UTF-8 strings here, while the scan and sorted variants below get code points
// decoded before timing, so the three do not start from quite the same input.
void BM_EncodeShort(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& label : short_labels()) {
      benchmark::DoNotOptimize(punycode_encode_label_fallback(label));
    }
  }
  // One item is one label, so the reported rate is labels per second and not passes over the list.
  state.SetItemsProcessed(state.iterations() * short_labels().size());
}
BENCHMARK(BM_EncodeShort);

void BM_EncodeShortScan(benchmark::State& state) {
  std::vector<CodePoints> points;
  // Converting to code points happens once, outside the timed loop, so that only the encoder is
  // measured.
  for (const std::string& label : short_labels()) points.push_back(utf8_to_codepoints(label));
  for (auto _ : state) {
    for (const CodePoints& p : points) benchmark::DoNotOptimize(ravelin_test::punycode_encode_reference(p));
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_EncodeShortScan);

void BM_EncodeShortSorted(benchmark::State& state) {
  std::vector<CodePoints> points;
  for (const std::string& label : short_labels()) points.push_back(utf8_to_codepoints(label));
  for (auto _ : state) {
    for (const CodePoints& p : points) benchmark::DoNotOptimize(ravelin_test::punycode_encode_with_sorted_encoder(p));
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_EncodeShortSorted);

void BM_DecodeShort(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& label : short_encoded()) {
      benchmark::DoNotOptimize(punycode_decode_label_fallback(label));
    }
  }
  state.SetItemsProcessed(state.iterations() * short_encoded().size());
}
BENCHMARK(BM_DecodeShort);

// Argument: number of distinct CJK code points (3 bytes each).
void BM_EncodeDistinctScan(benchmark::State& state) {
  // Three bytes per point turn the argument into an exact count: 8 asks for 24 bytes and yields 8
  // points. The draws may repeat a value, so the number of different ones can be slightly lower.
  const CodePoints points = distinct_points(3 * static_cast<std::size_t>(state.range(0)), 1);
  for (auto _ : state) benchmark::DoNotOptimize(ravelin_test::punycode_encode_reference(points));
}
BENCHMARK(BM_EncodeDistinctScan)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Arg(64)->Arg(341)->Arg(4096);

void BM_EncodeDistinctSorted(benchmark::State& state) {
  // The size and seed must stay the same as in BM_EncodeDistinctScan, otherwise the two encoders
  // would be compared on different labels.
  const CodePoints points = distinct_points(3 * static_cast<std::size_t>(state.range(0)), 1);
  for (auto _ : state) benchmark::DoNotOptimize(ravelin_test::punycode_encode_with_sorted_encoder(points));
}
// The arguments mirror those of the scan, so each size has a partner. 341 is the number of
// three-byte points that fit in 1024 bytes.
BENCHMARK(BM_EncodeDistinctSorted)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Arg(64)->Arg(341)->Arg(4096);

void BM_Encode1024Distinct(benchmark::State& state) {
  const std::string label = codepoints_to_utf8(distinct_points(1024, 2));
  for (auto _ : state) benchmark::DoNotOptimize(punycode_encode_label_fallback(label));
  state.SetBytesProcessed(state.iterations() * label.size());
}
BENCHMARK(BM_Encode1024Distinct);

void BM_Encode1024Latin(benchmark::State& state) {
  const std::string label = codepoints_to_utf8(latin_points(1024, 3));
  for (auto _ : state) benchmark::DoNotOptimize(punycode_encode_label_fallback(label));
  state.SetBytesProcessed(state.iterations() * label.size());
}
BENCHMARK(BM_Encode1024Latin);

void BM_Encode1024LatinScan(benchmark::State& state) {
  // Seed 3 and the 1024 limit repeat those of BM_Encode1024Latin, so both encode the same text,
  // here passed as code points.
  const CodePoints points = latin_points(1024, 3);
  for (auto _ : state) benchmark::DoNotOptimize(ravelin_test::punycode_encode_reference(points));
}
BENCHMARK(BM_Encode1024LatinScan);

void BM_Decode1024Distinct(benchmark::State& state) {
  // The encoded form of 1024 bytes of CJK is longer than the decoder accepts,
  // so take the longest prefix of the label whose encoded form still fits.
  CodePoints points = distinct_points(1024, 2);
  std::string encoded = punycode_encode_label_fallback(codepoints_to_utf8(points));
  while (encoded.size() > 1024) {
    // Punycode deltas depend on the label's length and on the order of its code point values, so
    // the encoded string cannot simply be cut at its end. One point is dropped and the shorter
    // label is encoded afresh, all before timing starts.
    points.pop_back();
    encoded = punycode_encode_label_fallback(codepoints_to_utf8(points));
  }
  for (auto _ : state) benchmark::DoNotOptimize(punycode_decode_label_fallback(encoded));
  state.SetBytesProcessed(state.iterations() * encoded.size());
  // How many points survive the trimming is only known at run time, so it is reported beside the
  // byte rate, which counts encoded bytes.
  state.counters["code_points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_Decode1024Distinct);

void BM_Decode1024Latin(benchmark::State& state) {
  CodePoints points = latin_points(1024, 3);
  std::string encoded = punycode_encode_label_fallback(codepoints_to_utf8(points));
  // The same trimming as for the CJK label; it does nothing when the encoded text already fits in
  // 1024 bytes.
  while (encoded.size() > 1024) {
    points.pop_back();
    encoded = punycode_encode_label_fallback(codepoints_to_utf8(points));
  }
  for (auto _ : state) benchmark::DoNotOptimize(punycode_decode_label_fallback(encoded));
  state.SetBytesProcessed(state.iterations() * encoded.size());
}
BENCHMARK(BM_Decode1024Latin);

void BM_Encode1MBDistinct(benchmark::State& state) {
  std::mt19937_64 rng(4);
  // Every plane's worth of values, so most of the ~260 000 code points differ.
  std::uniform_int_distribution<std::uint32_t> any(0x80, 0x10FFFF);
  CodePoints points;
  std::size_t bytes = 0;
  // A code point takes at most four bytes, so stopping once the count reaches 2^20 - 4 keeps the
  // label below 1 MB: the last one can start at 1048571 at the latest and end at 1048575.
  while (bytes < (1u << 20) - 4) {
    std::uint32_t cp = any(rng);
    // Surrogates have no valid UTF-8 form, so such a draw is thrown away without adding to the
    // byte count.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    points.push_back(cp);
    // The UTF-8 length by value: U+00E9 takes 2 bytes, U+4E00 takes 3, U+1F600 takes 4. Most of
    // the range lies above U+FFFF, hence roughly 260 000 points in 1 MB.
    bytes += cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  const std::string label = codepoints_to_utf8(points);
  for (auto _ : state) benchmark::DoNotOptimize(punycode_encode_label_fallback(label));
  state.SetBytesProcessed(state.iterations() * label.size());
  state.counters["code_points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_Encode1MBDistinct)->Unit(benchmark::kMillisecond);

// Whole names through the service, as the encode and decode routines use it.
const std::vector<std::string>& names() {
  // The mix covers plain ASCII names, one with a trailing dot, Unicode names, and one already in
  // its xn-- form.
  static const std::vector<std::string> list = {
      "www.example.com", "mail.google.com.", "b\u00fccher.de", "m\u00fcnchen.example.org",
      "\u65e5\u672c\u8a9e.jp", "xn--bcher-kva.de", "cdn-17.static.example.net",
      "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",
  };
  return list;
}

void BM_ServiceEncode(benchmark::State& state) {
  // The benchmark argument sets the first constructor flag, 0 for false and 1 for true; the second
  // stays false in both runs.
  const PunycodeService service(state.range(0) != 0, false);
  for (auto _ : state) {
    for (const std::string& name : names()) benchmark::DoNotOptimize(service.encode_domain(name));
  }
  state.SetItemsProcessed(state.iterations() * names().size());
}
BENCHMARK(BM_ServiceEncode)->Arg(0)->Arg(1);

void BM_ServiceDecode(benchmark::State& state) {
  const PunycodeService service(state.range(0) != 0, false);
  // The names are encoded before timing by the same service that decodes them, so input and
  // decoder share the same flags.
  std::vector<std::string> encoded;
  for (const std::string& name : names()) encoded.push_back(service.encode_domain(name));
  for (auto _ : state) {
    for (const std::string& name : encoded) benchmark::DoNotOptimize(service.decode_domain(name));
  }
  state.SetItemsProcessed(state.iterations() * encoded.size());
}
BENCHMARK(BM_ServiceDecode)->Arg(0)->Arg(1);

}  // namespace
