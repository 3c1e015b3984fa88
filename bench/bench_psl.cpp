// A host's site (its public suffix and registrable domain) side by side with
// libpsl's psl_registrable_domain, on the same hosts of the benchmark corpus
// (bench/make_corpus.py: ascii_lower, ascii_mixed, idn_unicode, idn_ace),
// with a plain copy of each host as the floor; and what the built-in list
// costs: its first use (parsing the compiled-in text and building the
// index) and the memory its tables keep.
//
// What each side is timed doing:
// - ravelin: host_site_into on the host as written, the call the R routines
//   make: UTS #46 processing under the URL rules (Unicode 17.0.0), the
//   ASCII form written to a kept buffer, then the match against the
//   built-in list and the byte ranges of suffix and registrable domain.
//   BM_PslRavelinBoth also writes the Unicode form (form = "unicode").
// - libpsl: psl_registrable_domain on the input it asks for, made before
//   timing: the host lower-cased (ascii_mixed), or, for the Unicode class,
//   the lower-case UTF-8 form (libpsl converts it to ASCII itself to look
//   it up). It is spared the case mapping, NFC and the checks.
//   BM_PslLibpslLower has it prepare that input itself from the host as
//   written, with psl_str_to_utf8lower (case mapping and NFC, no checks).
// A host on which the two disagree (after libpsl's answer is taken in the
// same form) is counted and left out of every timing of its class.
// bench/psl_table.py turns the JSON output into the table `make bench`
// prints.
#include <benchmark/benchmark.h>
#include <libpsl.h>
#include <malloc.h>

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/normalize.hpp"
#include "psl/builtin_list.hpp"
#include "psl/site.hpp"
#include "psl/suffix_list.hpp"

using namespace ravelin;

namespace {

const NormalizeOptions options{false, false, false, UnicodeVersion::v17_0_0, true};
const char* const class_files[] = {"ascii_lower", "ascii_mixed", "idn_unicode", "idn_ace"};

// The first use of the built-in list, before anything else touches it.
struct Load {
  double milliseconds = 0;      // wall clock
  double cpu_milliseconds = 0;  // the process's CPU time, which a busy machine does not inflate
  double kept_bytes = 0;  // heap the list keeps (rules and index)
};

const Load& builtin_load() {
  static const Load load = [] {
    Load measured;
    // Large blocks are mapped apart from the heap (hblkhd): both count.
    auto held = [] {
      const struct mallinfo2 info = mallinfo2();
      return info.uordblks + info.hblkhd;
    };
    auto cpu_now = [] {
      timespec now{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
      return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    const std::size_t before = held();
    const double cpu_start = cpu_now();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(&SuffixList::builtin());
    const auto stop = std::chrono::steady_clock::now();
    measured.cpu_milliseconds = cpu_now() - cpu_start;
    measured.milliseconds = std::chrono::duration<double, std::milli>(stop - start).count();
    measured.kept_bytes = static_cast<double>(held() - before);
    return measured;
  }();
  return load;
}
const Load& load_at_start = builtin_load();

std::string corpus_folder() {
  if (const char* folder = std::getenv("RAVELIN_BENCH_CORPUS")) return folder;
  return RAVELIN_BENCH_CORPUS;
}

std::vector<std::string> read_class(int host_class) {
  const std::string path = corpus_folder() + "/" + class_files[host_class] + ".txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path + " (run bench/make_corpus.py)");
  std::vector<std::string> hosts;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) hosts.push_back(line);
  }
  return hosts;
}

const psl_ctx_t* libpsl() {
  static psl_ctx_t* const psl = [] {
    const char* path = std::getenv("RAVELIN_PSL_FILE");
    psl_ctx_t* loaded = psl_load_file(path != nullptr ? path : RAVELIN_PSL_FILE);
    if (loaded == nullptr) throw std::runtime_error("libpsl cannot load the list file");
    return loaded;
  }();
  return psl;
}

struct HostSet {
  std::vector<std::string> hosts;   // as written: ravelin's input
  std::vector<std::string> theirs;  // libpsl's input for the same host
  std::size_t total = 0;
  std::size_t disagree = 0;
};

const HostSet& host_set(int host_class) {
  static HostSet sets[4];
  static bool ready[4] = {};
  HostSet& set = sets[host_class];
  if (ready[host_class]) return set;
  ready[host_class] = true;
  const bool unicode_class = host_class == 2;
  std::string ascii, unicode;
  for (std::string& host : read_class(host_class)) {
    ++set.total;
    const SiteOutcome site = host_site_into(host.data(), host.size(), options,
                                            SuffixList::builtin(), SectionChoice::all,
                                            UnknownSuffix::implicit, ascii, &unicode);
    if (!site.host.ok || !site.has_suffix) {
      ++set.disagree;
      continue;
    }
    const std::string& form = unicode_class ? unicode : ascii;
    const std::size_t begin = unicode_class ? site.unicode_registrable_begin : site.registrable_begin;
    const std::string ours = begin == std::string::npos ? "" : form.substr(begin);
    const char* registrable = psl_registrable_domain(libpsl(), form.c_str());
    if (ours != (registrable != nullptr ? registrable : "")) {
      ++set.disagree;
      continue;
    }
    set.hosts.push_back(std::move(host));
    set.theirs.push_back(form);
  }
  return set;
}

template <class Work>
void run(benchmark::State& state, const HostSet& set, Work work) {
  if (set.hosts.empty()) {
    state.SkipWithError("no host to time");
    return;
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.hosts.size(); ++i) work(i);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * set.hosts.size()));
  state.counters["hosts"] = static_cast<double>(set.hosts.size());
  state.counters["total"] = static_cast<double>(set.total);
  state.counters["disagree"] = static_cast<double>(set.disagree);
}

void BM_PslCopy(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  run(state, set, [&](std::size_t i) {
    std::string copy = set.hosts[i];
    benchmark::DoNotOptimize(copy);
  });
}

void BM_PslRavelin(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  const SuffixList& list = SuffixList::builtin();
  std::string ascii;
  run(state, set, [&](std::size_t i) {
    const std::string& host = set.hosts[i];
    benchmark::DoNotOptimize(host_site_into(host.data(), host.size(), options, list,
                                            SectionChoice::all, UnknownSuffix::implicit, ascii,
                                            nullptr));
    benchmark::DoNotOptimize(ascii.data());
  });
}

void BM_PslRavelinBoth(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  const SuffixList& list = SuffixList::builtin();
  std::string ascii, unicode;
  run(state, set, [&](std::size_t i) {
    const std::string& host = set.hosts[i];
    benchmark::DoNotOptimize(host_site_into(host.data(), host.size(), options, list,
                                            SectionChoice::all, UnknownSuffix::implicit, ascii,
                                            &unicode));
    benchmark::DoNotOptimize(unicode.data());
  });
}

// Normalisation alone, as host_normalize_into gives it (the ASCII form left
// as the text when it is its own form): what host_site_into adds to it is
// the match and the copy of a host that is already normal.
void BM_PslNormalize(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  std::string ascii;
  run(state, set, [&](std::size_t i) {
    const std::string& host = set.hosts[i];
    benchmark::DoNotOptimize(host_normalize_into(host.data(), host.size(), options, ascii));
    benchmark::DoNotOptimize(ascii.data());
  });
}

// The match alone, on the ASCII forms: what the lookup costs beside the
// normalisation before it.
void BM_PslMatch(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  std::vector<std::string> forms;
  for (const std::string& host : set.hosts) forms.push_back(host_normalize_one(host, options).value);
  const SuffixList& list = SuffixList::builtin();
  run(state, set, [&](std::size_t i) {
    benchmark::DoNotOptimize(list.match(forms[i], SectionChoice::all));
  });
}

void BM_PslLibpsl(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  const psl_ctx_t* psl = libpsl();
  run(state, set, [&](std::size_t i) {
    benchmark::DoNotOptimize(psl_registrable_domain(psl, set.theirs[i].c_str()));
  });
}

// libpsl preparing its input itself from the host as written, as its
// documentation advises: psl_str_to_utf8lower, then psl_registrable_domain.
void BM_PslLibpslLower(benchmark::State& state) {
  const HostSet& set = host_set(static_cast<int>(state.range(0)));
  const psl_ctx_t* psl = libpsl();
  run(state, set, [&](std::size_t i) {
    char* lower = nullptr;
    if (psl_str_to_utf8lower(set.hosts[i].c_str(), "utf-8", nullptr, &lower) == PSL_SUCCESS) {
      benchmark::DoNotOptimize(psl_registrable_domain(psl, lower));
    }
    psl_free_string(lower);
  });
}

// The cost of a first use, repeated: joining the compiled-in chunks and
// parsing them into a list with its index. Counters: the first use measured
// at start-up, and the heap the built-in list keeps.
void BM_PslLoad(benchmark::State& state) {
  std::string text;
  for (std::size_t i = 0; i < builtin_suffix_list::chunk_count; ++i) {
    text += builtin_suffix_list::chunks[i];
  }
  for (auto _ : state) {
    std::string joined;
    joined.reserve(builtin_suffix_list::text_size);
    for (std::size_t i = 0; i < builtin_suffix_list::chunk_count; ++i) {
      joined += builtin_suffix_list::chunks[i];
    }
    std::size_t line = 0;
    std::string error;
    benchmark::DoNotOptimize(SuffixList::parse(joined, "built-in", line, error));
  }
  state.counters["first_use_ms"] = load_at_start.milliseconds;
  state.counters["first_use_cpu_ms"] = load_at_start.cpu_milliseconds;
  state.counters["kept_bytes"] = load_at_start.kept_bytes;
  state.counters["text_bytes"] = static_cast<double>(builtin_suffix_list::text_size);
  // The part of the kept heap that the rules take: their records, and the
  // storage their texts and names are views of (a name inside its text takes
  // none of its own). The rest is the index.
  const auto& rules = SuffixList::builtin().rules();
  double rule_bytes = static_cast<double>(rules.capacity() * sizeof(SuffixRule));
  for (const SuffixRule& rule : rules) {
    rule_bytes += static_cast<double>(rule.text.size());
    const bool inside = rule.name.data() >= rule.text.data() &&
                        rule.name.data() < rule.text.data() + rule.text.size();
    if (!inside) rule_bytes += static_cast<double>(rule.name.size());
  }
  state.counters["rule_bytes"] = rule_bytes;
  state.counters["rules"] = static_cast<double>(SuffixList::builtin().rules().size());
}

// Argument: the class (0 ascii_lower, 1 ascii_mixed, 2 idn_unicode, 3 idn_ace).
BENCHMARK(BM_PslCopy)->DenseRange(0, 3);
BENCHMARK(BM_PslRavelin)->DenseRange(0, 3);
BENCHMARK(BM_PslRavelinBoth)->DenseRange(0, 3);
BENCHMARK(BM_PslNormalize)->DenseRange(0, 3);
BENCHMARK(BM_PslMatch)->DenseRange(0, 3);
BENCHMARK(BM_PslLibpsl)->DenseRange(0, 3);
BENCHMARK(BM_PslLibpslLower)->DenseRange(0, 3);
BENCHMARK(BM_PslLoad)->Unit(benchmark::kMillisecond);

}  // namespace
