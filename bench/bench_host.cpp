// Host normalisation over ASCII hosts (fast path, and the full pipeline on the
// same hosts for the ratio), IDN hosts in several scripts, and hosts already
// in "xn--" form. The allocs_per_host counter counts calls of operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "unicode/tables.hpp"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace ravelin;

namespace {

const NormalizeOptions options{true, true, true, UnicodeVersion::v17_0_0};

const std::vector<std::string> ascii_hosts = {
    "www.example.com", "mail.google.com", "cdn-static-assets.eu-west-1.amazonaws.com",
    "rr3.sn-4g5ednsz.googlevideo.com", "a.b.c.d.e.f.example.org.", "login.microsoftonline.com",
};

const std::vector<std::string> upper_ascii_hosts = {
    "WWW.Example.COM", "Mail.Google.com", "CDN-Static-Assets.EU-West-1.AmazonAWS.com",
    "RR3.SN-4G5EDNSZ.GoogleVideo.com", "A.B.C.D.E.F.Example.ORG.", "Login.MicrosoftOnline.com",
};

const std::vector<std::string> idn_hosts = {
    "b\u00FCcher.de",                                  // Latin
    "\u65E5\u672C\u8A9E.jp",                           // Han
    "\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444",  // Cyrillic
    "\u0645\u062B\u0627\u0644.\u0625\u062E\u062A\u0628\u0627\u0631",  // Arabic (bidi)
    "\u0909\u0926\u093E\u0939\u0930\u0923.\u092D\u093E\u0930\u0924",  // Devanagari
    "\uD55C\uAD6D.kr",                                 // Hangul
    "\u03C0\u03B1\u03C1\u03AC\u03B4\u03B5\u03B9\u03B3\u03BC\u03B1.gr",  // Greek
    "\u0E44\u0E17\u0E22.th",                           // Thai
};

std::vector<std::string> encoded(const std::vector<std::string>& hosts) {
  std::vector<std::string> out;
  for (const std::string& host : hosts) out.push_back(host_normalize_one(host, options).value);
  return out;
}

template <class Normalize>
void run(benchmark::State& state, const std::vector<std::string>& hosts, Normalize normalize) {
  std::size_t bytes = 0;
  for (const std::string& host : hosts) {
    if (!normalize(host).ok) state.SkipWithError(("refused: " + host).c_str());
    bytes += host.size();
  }
  const long before = allocations.load();
  for (auto _ : state) {
    for (const std::string& host : hosts) benchmark::DoNotOptimize(normalize(host));
  }
  const double hosts_done = static_cast<double>(state.iterations() * hosts.size());
  state.counters["allocs_per_host"] =
      static_cast<double>(allocations.load() - before) / hosts_done;
  state.counters["hosts_per_second"] = benchmark::Counter(hosts_done, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

auto one = [](const std::string& host) { return host_normalize_one(host, options); };
auto pipeline = [](const std::string& host) {
  return host_normalize_pipeline<u17::Tables>(host.data(), host.size(), options);
};

void BM_AsciiFastPath(benchmark::State& state) { run(state, ascii_hosts, one); }
void BM_AsciiFullPipeline(benchmark::State& state) { run(state, ascii_hosts, pipeline); }
void BM_AsciiUpperFastPath(benchmark::State& state) { run(state, upper_ascii_hosts, one); }
void BM_AsciiUpperFullPipeline(benchmark::State& state) { run(state, upper_ascii_hosts, pipeline); }
void BM_IdnHosts(benchmark::State& state) { run(state, idn_hosts, one); }
// The same hosts under each built-in version: a version costs nothing but
// the reads of its own tables.
void BM_IdnHostsUnder(benchmark::State& state, UnicodeVersion version) {
  NormalizeOptions under = options;
  under.version = version;
  run(state, idn_hosts,
      [under](const std::string& host) { return host_normalize_one(host, under); });
}
void BM_AceHosts(benchmark::State& state) {
  static const std::vector<std::string> ace_hosts = encoded(idn_hosts);
  run(state, ace_hosts, one);
}

// The Unicode form, and both forms from one pass, beside the ASCII form on
// the same hosts.
auto to_unicode = [](const std::string& host) {
  return host_to_unicode_one(host.data(), host.size(), options);
};
auto check = [](const std::string& host) {
  return host_check_one(host.data(), host.size(), options);
};
void BM_IdnHostsToUnicode(benchmark::State& state) { run(state, idn_hosts, to_unicode); }
void BM_IdnHostsCheck(benchmark::State& state) { run(state, idn_hosts, check); }
void BM_AceHostsToUnicode(benchmark::State& state) {
  static const std::vector<std::string> ace_hosts = encoded(idn_hosts);
  run(state, ace_hosts, to_unicode);
}
void BM_AceHostsCheck(benchmark::State& state) {
  static const std::vector<std::string> ace_hosts = encoded(idn_hosts);
  run(state, ace_hosts, check);
}

// The skeleton and the safe display form with kept buffers, beside the
// Unicode form they start from, on the same hosts: every IDN host above, and
// lookalikes whose labels the display rules keep (a whole-script confusable,
// which needs its skeleton, mixed-script labels, and the rules browsers add
// that read a code point's neighbours).
const std::vector<std::string> lookalike_hosts = {
    "\u0430\u0440\u0440\u04CF\u0435.com",     // whole-script confusable
    "g\u043E\u043Egle.com",                     // Latin and Cyrillic
    "\u0440\u0430\u0443\u0440\u0430l.com",     // Cyrillic and Latin
    "\u043F\u0440\u0438\u043C\u0435\u0440.com",  // Cyrillic, skeleton not ASCII
    "g\u0585ogle.com",                         // Latin and Armenian, skeleton ASCII
    "pi\u0307xel.com",                         // a dot above i
    "google.com\u30CEevil.jp",                 // a stroke beside Latin letters
    "office\u10D965.com",                      // a letter that reads as a digit
    "google\u00B7com.com",                     // a middle dot
};

template <class Call>
auto with_buffers(Call call) {
  return [call](const std::string& host) {
    static std::string first;
    static std::string second;
    return call(host, first, second);
  };
}
auto unicode_into = with_buffers([](const std::string& host, std::string& unicode, std::string&) {
  return host_to_unicode_into(host.data(), host.size(), options, unicode);
});
auto display_into = with_buffers([](const std::string& host, std::string& unicode,
                                    std::string& display) {
  DisplayRule rule;
  return host_to_display_into(host.data(), host.size(), options, unicode, display, rule);
});
auto display_high_into = with_buffers([](const std::string& host, std::string& unicode,
                                         std::string& display) {
  DisplayRule rule;
  return host_to_display_into(host.data(), host.size(), options, unicode, display, rule,
                              DisplayLevel::high);
});
auto skeleton_into = with_buffers([](const std::string& host, std::string& unicode,
                                     std::string& skeleton) {
  return host_skeleton_into(host.data(), host.size(), options, unicode, skeleton);
});
void BM_IdnHostsUnicodeInto(benchmark::State& state) { run(state, idn_hosts, unicode_into); }
void BM_IdnHostsDisplayInto(benchmark::State& state) { run(state, idn_hosts, display_into); }
void BM_IdnHostsDisplayHighInto(benchmark::State& state) {
  run(state, idn_hosts, display_high_into);
}
void BM_IdnHostsSkeletonInto(benchmark::State& state) { run(state, idn_hosts, skeleton_into); }
void BM_AsciiUnicodeInto(benchmark::State& state) { run(state, ascii_hosts, unicode_into); }
void BM_AsciiDisplayInto(benchmark::State& state) { run(state, ascii_hosts, display_into); }
void BM_AsciiSkeletonInto(benchmark::State& state) { run(state, ascii_hosts, skeleton_into); }
void BM_LookalikeUnicodeInto(benchmark::State& state) { run(state, lookalike_hosts, unicode_into); }
void BM_LookalikeDisplayInto(benchmark::State& state) { run(state, lookalike_hosts, display_into); }
void BM_LookalikeDisplayHighInto(benchmark::State& state) {
  run(state, lookalike_hosts, display_high_into);
}
void BM_LookalikeSkeletonInto(benchmark::State& state) {
  run(state, lookalike_hosts, skeleton_into);
}

BENCHMARK(BM_AsciiFastPath);
BENCHMARK(BM_AsciiFullPipeline);
BENCHMARK(BM_AsciiUpperFastPath);
BENCHMARK(BM_AsciiUpperFullPipeline);
BENCHMARK(BM_IdnHosts);
#define RAVELIN_BENCH_VERSION(NS, ID, TEXT) \
  BENCHMARK_CAPTURE(BM_IdnHostsUnder, NS, UnicodeVersion::ID);
RAVELIN_UNICODE_VERSIONS(RAVELIN_BENCH_VERSION)
#undef RAVELIN_BENCH_VERSION
BENCHMARK(BM_AceHosts);
BENCHMARK(BM_IdnHostsToUnicode);
BENCHMARK(BM_IdnHostsCheck);
BENCHMARK(BM_AceHostsToUnicode);
BENCHMARK(BM_AceHostsCheck);

}  // namespace
BENCHMARK(BM_IdnHostsUnicodeInto);
BENCHMARK(BM_IdnHostsDisplayInto);
BENCHMARK(BM_IdnHostsDisplayHighInto);
BENCHMARK(BM_IdnHostsSkeletonInto);
BENCHMARK(BM_AsciiUnicodeInto);
BENCHMARK(BM_AsciiDisplayInto);
BENCHMARK(BM_AsciiSkeletonInto);
BENCHMARK(BM_LookalikeUnicodeInto);
BENCHMARK(BM_LookalikeDisplayInto);
BENCHMARK(BM_LookalikeDisplayHighInto);
BENCHMARK(BM_LookalikeSkeletonInto);
