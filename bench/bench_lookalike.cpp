// The lookalike index on one million hosts against 100 and 10,000 targets,
// side by side with what bounds it: host_site_into alone (what
// registrable_domain() does for each host), host_skeleton_into alone, and
// the plain scan of every target (tests/support/lookalike_scan.hpp) at 100
// targets, timed on the first 10,000 hosts only, since it costs a hundred
// times as much per host. Building the index from 10,000 targets is its own
// row. bench/lookalike_table.py turns the JSON output into the table
// `make bench` prints.
//
// The hosts are made here, the same in every run: most are unrelated
// (random labels under common suffixes, some with subdomains), one in
// eight imitates one of the first 100 targets (an edit, a lookalike
// letter, a word joined, another suffix, the name embedded).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "psl/site.hpp"
#include "psl/suffix_list.hpp"
#include "security/lookalike.hpp"
#include "security/skeleton.hpp"
#include "support/lookalike_scan.hpp"

using namespace ravelin;

namespace {

constexpr std::size_t host_count = 1000000;
// Must not exceed host_count, because BM_LookalikeScan indexes data().hosts up to this bound
// without checking the size.
constexpr std::size_t scan_host_count = 10000;

// Used on both sides: data() joins these words to target labels, and the index and the scan
// receive the same list. Changing its length also changes which words the generator picks.
const std::vector<std::string> words = {
    "login",   "secure", "account",  "support", "verify",   "update", "billing", "signin",
    "service", "help",   "online",   "web",     "app",      "pay",    "auth",    "my",
    "mail",    "portal", "official", "bank",    "wallet",   "id",     "home",    "team",
    "info",    "center", "alert",    "confirm", "customer", "www"};

// Shared by every benchmark below, so that all rows normalise hosts the same way and their times
// can be compared. The NormalizeOptions fields are set by position, so reordering that struct
// would change their meaning here.
LookalikeOptions bench_options() {
  LookalikeOptions options;
  options.host = NormalizeOptions{false, false, false, UnicodeVersion::v17_0_0, true};
  return options;
}

// labels[i] is targets[i] without its suffix. Imitations are built from the label, so they can
// take a suffix of their own.
struct Data {
  std::vector<std::string> labels;   // the targets' labels
  std::vector<std::string> targets;  // 10,000; the first 100 are the small list
  std::vector<std::string> hosts;
};

// Built once, on the first call. Each benchmark that needs the hosts or targets calls it before
// its timing loop, which keeps generation out of the measurements.
const Data& data() {
  static const Data made = [] {
    Data d;
    // Every random choice draws from this one generator, so adding, removing or reordering a draw
    // changes everything made after it, and the times and found counts no longer compare with
    // earlier runs.
    std::mt19937 random(28);
    // Repeating an entry gives it weight: "com" is 3 of the 13 entries. "co.uk", "com.br" and
    // "github.io" add suffixes of two labels.
    const std::vector<std::string> suffixes = {"com", "com",   "com",      "net",    "org",
                                               "de",  "co.uk", "io",       "com.br", "fr",
                                               "ru",  "jp",    "github.io"};
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
      return from[random() % from.size()];
    };
    // Both bounds are included: for (5, 12) the length is 5 + random() % 8, so 5 to 12.
    auto random_label = [&](std::size_t min, std::size_t max) {
      std::string label(min + random() % (max - min + 1), 'a');
      for (char& c : label) c = letters[random() % letters.size()];
      return label;
    };
    for (std::size_t i = 0; i < 10000; ++i) {
      d.labels.push_back(random_label(5, 12));
      d.targets.push_back(d.labels.back() + "." + pick(suffixes));
    }
    // Strings rather than chars, since the non-ASCII letters take more than one byte in UTF-8.
    const std::vector<std::string> lookalike_letters = {"а", "о", "е", "1", "0", "à", "ø"};
    d.hosts.reserve(host_count);
    for (std::size_t i = 0; i < host_count; ++i) {
      std::string host;
      if (random() % 8 != 0) {
        if (random() % 3 == 0) host = random_label(1, 8) + ".";
        host += random_label(3, 14) + "." + pick(suffixes);
      } else {
        // Drawn from the first 100 labels only, so the imitated targets are in the 100-target list
        // as well as in the full one.
        std::string label = d.labels[random() % 100];
        // Labels have at least 5 letters, so the modulus is never zero and an erased label keeps
        // at least 4.
        const std::size_t at = random() % label.size();
        switch (random() % 6) {
          case 0:
            label.erase(at, 1);
            break;
          case 1:
            label.insert(at, 1, letters[random() % letters.size()]);
            break;
          case 2:
            // The replaced letter is not looked at, so a "k" may become "0": only some of these
            // hosts really resemble their target.
            label.replace(at, 1, lookalike_letters[random() % lookalike_letters.size()]);
            break;
          case 3:
            label += "-" + pick(words);
            break;
          case 4:
            label = pick(words) + label;
            break;
          default:
            // With label "abcde" and suffix "net" this can give "abcde.com.qwerty.net", where the
            // target's name is only a subdomain of another site.
            label = label + ".com." + random_label(4, 10);
            break;
        }
        host = label + "." + pick(suffixes);
      }
      d.hosts.push_back(std::move(host));
    }
    return d;
  }();
  return made;
}

// Copies the first count targets. count must be at most 10,000, or the end iterator passes the end
// of the list.
std::vector<std::string> first_targets(std::size_t count) {
  const std::vector<std::string>& all = data().targets;
  return std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
}

void BM_LookalikeSite(benchmark::State& state) {
  const Data& d = data();
  const LookalikeOptions options = bench_options();
  const SuffixList& list = SuffixList::builtin();
  // Declared outside the loop so that its capacity can be reused from host to host.
  std::string ascii;
  for (auto _ : state) {
    for (const std::string& host : d.hosts) {
      benchmark::DoNotOptimize(host_site_into(host.data(), host.size(), options.host, list,
                                              options.sections, UnknownSuffix::implicit, ascii,
                                              nullptr));
    }
  }
  state.counters["hosts"] = static_cast<double>(d.hosts.size());
}

void BM_LookalikeSkeleton(benchmark::State& state) {
  const Data& d = data();
  const LookalikeOptions options = bench_options();
  std::string unicode, skeleton;
  for (auto _ : state) {
    for (const std::string& host : d.hosts) {
      benchmark::DoNotOptimize(
          host_skeleton_into(host.data(), host.size(), options.host, unicode, skeleton));
    }
  }
  state.counters["hosts"] = static_cast<double>(d.hosts.size());
}

void BM_LookalikeIndex(benchmark::State& state) {
  const Data& d = data();
  // Built before the loop, so this row times matching only; BM_LookalikeBuild times construction.
  const LookalikeIndex index(first_targets(static_cast<std::size_t>(state.range(0))), words,
                             SuffixList::builtin(), bench_options());
  std::size_t found = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the matches of one pass however many iterations
    // run.
    found = 0;
    for (const std::string& host : d.hosts) found += index.match(host.data(), host.size()).found;
  }
  state.counters["hosts"] = static_cast<double>(d.hosts.size());
  state.counters["found"] = static_cast<double>(found);
}

void BM_LookalikeScan(benchmark::State& state) {
  const Data& d = data();
  const std::vector<std::string> targets = first_targets(static_cast<std::size_t>(state.range(0)));
  const LookalikeOptions options = bench_options();
  const auto sites = ravelin_test::scan_sites(targets, options);
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (std::size_t i = 0; i < scan_host_count; ++i) {
      // Counts matches among the first scan_host_count hosts only, so compare it, like the time,
      // with BM_LookalikeIndex only after allowing for the "hosts" counter.
      found += ravelin_test::scan_match(d.hosts[i], sites, words, options).found;
    }
  }
  state.counters["hosts"] = static_cast<double>(scan_host_count);
  state.counters["found"] = static_cast<double>(found);
}

void BM_LookalikeBuild(benchmark::State& state) {
  const std::vector<std::string> targets = first_targets(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The index is destroyed at the end of each iteration, so the time includes its destruction as
    // well as its construction.
    const LookalikeIndex index(targets, words, SuffixList::builtin(), bench_options());
    benchmark::DoNotOptimize(&index);
  }
  state.counters["targets"] = static_cast<double>(targets.size());
}

}  // namespace

BENCHMARK(BM_LookalikeSite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookalikeSkeleton)->Unit(benchmark::kMillisecond);
// The argument is the number of targets, read through state.range(0). One iteration covers the
// whole host list, hence milliseconds.
BENCHMARK(BM_LookalikeIndex)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookalikeScan)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookalikeBuild)->Arg(10000)->Unit(benchmark::kMillisecond);
