// Plain UTS #46 results (url_rules off) held to what they were when the URL
// rules grew into a host parser of their own: every host of the existing
// corpora, under every built-in version, with all three flags off and all
// three on, through host_check_into, host_normalize_into,
// host_to_unicode_into, the safe display at both levels and the skeleton.
// The results of each corpus, version and flag set are written out one line
// per host and compared, as a 64-bit FNV-1a digest of that text, with the
// digest recorded below. The registered routine _ravelin_host_normalize_cpp
// is host_normalize_into with url_rules off, so it is held too.
//
// The corpora: the source and toAsciiN columns of each version's
// IdnaTestV2.txt (under that version only), the seeds in fuzz/corpus/host
// and fuzz/corpus/domain, and bench/make_corpus.py's four classes, a small
// fixed count of each with the seed pinned here.
//
// A line of the results: the host, then for each call its status ("ok", or
// the reason and label as "empty_label@2") followed, when ok, by its forms,
// all separated by tabs: check (ASCII, Unicode), normalize (ASCII),
// to_unicode (Unicode), display and display at level high (form and rule,
// "-" for none), skeleton. Text is written as it is, but for '\' and the
// control bytes, written as "\\" and "\xHH".
//
// On a difference the test writes that corpus's results to
// frozen_results/ in the folder it runs in (the CMake build folder under
// CTest) and names the file; RAVELIN_FROZEN_DUMP=folder writes every
// corpus's results there instead, difference or not. To see what changed,
// write them with a build of an earlier commit too and diff the two folders.
//
// Re-recording is only for an intended change of plain results, or a change
// of a corpus itself (new fuzz seeds, a new version, an edit of
// make_corpus.py): diff the results as above, check that every changed line
// is intended, then replace the rows of `recorded` with the ones the failure
// messages print, and say in the commit message what changed and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_error.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "support/idna_test_file.hpp"
#include "support/versions.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;
namespace fs = std::filesystem;

namespace {

struct FlagSet {
  const char* name;
  bool on;
};
constexpr FlagSet flag_sets[] = {{"flags_off", false}, {"flags_on", true}};

// The digests of the results at commit 1aad10c, before the URL rules
// became a host parser.
struct Recorded {
  const char* corpus;
  const char* version;
  const char* flags;
  std::size_t hosts;
  std::uint64_t digest;
};
// clang-format off
constexpr Recorded recorded[] = {
    {"idna_source",     "15.1.0", "flags_off", 6265, 0x3032ede67e193b46u},
    {"idna_source",     "15.1.0", "flags_on",  6265, 0x638faf6e4e4ab4f7u},
    {"idna_to_ascii_n", "15.1.0", "flags_off", 6265, 0x6fc94503c20da26eu},
    {"idna_to_ascii_n", "15.1.0", "flags_on",  6265, 0xd16d4dbed1b7e564u},
    {"idna_source",     "16.0.0", "flags_off", 6389, 0xf2be4952325b3e0au},
    {"idna_source",     "16.0.0", "flags_on",  6389, 0xd5a170aed2f049bbu},
    {"idna_to_ascii_n", "16.0.0", "flags_off", 6389, 0x78acc518174b19a7u},
    {"idna_to_ascii_n", "16.0.0", "flags_on",  6389, 0xf91e71d3548eee23u},
    {"idna_source",     "17.0.0", "flags_off", 6391, 0x02d50cb7cc7fdd51u},
    {"idna_source",     "17.0.0", "flags_on",  6391, 0xf2b5a4249163be2eu},
    {"idna_to_ascii_n", "17.0.0", "flags_off", 6391, 0x9d355bb48e25cd40u},
    {"idna_to_ascii_n", "17.0.0", "flags_on",  6391, 0x75ca8289daa9515au},
    {"fuzz_host",       "15.1.0", "flags_off", 91,   0xb59709b328994533u},
    {"fuzz_host",       "15.1.0", "flags_on",  91,   0x5e1b81da3f67ff20u},
    {"fuzz_host",       "16.0.0", "flags_off", 91,   0x78cdab6301dbe6fbu},
    {"fuzz_host",       "16.0.0", "flags_on",  91,   0xbb21a96463ff5e2au},
    {"fuzz_host",       "17.0.0", "flags_off", 91,   0x5d8a8aa31b97abd0u},
    {"fuzz_host",       "17.0.0", "flags_on",  91,   0x6b9425c6df32d05bu},
    {"fuzz_domain",     "15.1.0", "flags_off", 46,   0x39aeb308e942dd4fu},
    {"fuzz_domain",     "15.1.0", "flags_on",  46,   0x93c9ad83c958ee76u},
    {"fuzz_domain",     "16.0.0", "flags_off", 46,   0x2cbf5f439567cdf5u},
    {"fuzz_domain",     "16.0.0", "flags_on",  46,   0x93c9ad83c958ee76u},
    {"fuzz_domain",     "17.0.0", "flags_off", 46,   0x4d17f1e45e1a6df2u},
    {"fuzz_domain",     "17.0.0", "flags_on",  46,   0x93c9ad83c958ee76u},
    {"ascii_lower",     "15.1.0", "flags_off", 2000, 0xda1b31902d346261u},
    {"ascii_lower",     "15.1.0", "flags_on",  2000, 0xda1b31902d346261u},
    {"ascii_lower",     "16.0.0", "flags_off", 2000, 0xda1b31902d346261u},
    {"ascii_lower",     "16.0.0", "flags_on",  2000, 0xda1b31902d346261u},
    {"ascii_lower",     "17.0.0", "flags_off", 2000, 0xda1b31902d346261u},
    {"ascii_lower",     "17.0.0", "flags_on",  2000, 0xda1b31902d346261u},
    {"ascii_mixed",     "15.1.0", "flags_off", 2000, 0xf536db7aa9041e22u},
    {"ascii_mixed",     "15.1.0", "flags_on",  2000, 0xf536db7aa9041e22u},
    {"ascii_mixed",     "16.0.0", "flags_off", 2000, 0xf536db7aa9041e22u},
    {"ascii_mixed",     "16.0.0", "flags_on",  2000, 0xf536db7aa9041e22u},
    {"ascii_mixed",     "17.0.0", "flags_off", 2000, 0xf536db7aa9041e22u},
    {"ascii_mixed",     "17.0.0", "flags_on",  2000, 0xf536db7aa9041e22u},
    {"idn_unicode",     "15.1.0", "flags_off", 2000, 0x5f94f09b79307301u},
    {"idn_unicode",     "15.1.0", "flags_on",  2000, 0x5f94f09b79307301u},
    {"idn_unicode",     "16.0.0", "flags_off", 2000, 0x5f94f09b79307301u},
    {"idn_unicode",     "16.0.0", "flags_on",  2000, 0x5f94f09b79307301u},
    {"idn_unicode",     "17.0.0", "flags_off", 2000, 0xaab3ab8ad36029a5u},
    {"idn_unicode",     "17.0.0", "flags_on",  2000, 0xaab3ab8ad36029a5u},
    {"idn_ace",         "15.1.0", "flags_off", 2000, 0x3259a8394c9708a6u},
    {"idn_ace",         "15.1.0", "flags_on",  2000, 0x3259a8394c9708a6u},
    {"idn_ace",         "16.0.0", "flags_off", 2000, 0x3259a8394c9708a6u},
    {"idn_ace",         "16.0.0", "flags_on",  2000, 0x3259a8394c9708a6u},
    {"idn_ace",         "17.0.0", "flags_off", 2000, 0xa386e8a4f58b1798u},
    {"idn_ace",         "17.0.0", "flags_on",  2000, 0xa386e8a4f58b1798u},
};
// clang-format on

// make_corpus.py's arguments: its output depends only on these.
constexpr int bench_corpus_count = 2000;
constexpr int bench_corpus_seed = 20261216;
const char* const bench_corpus_classes[] = {"ascii_lower", "ascii_mixed", "idn_unicode",
                                            "idn_ace"};

struct Corpus {
  std::string name;
  std::vector<std::string> hosts;
};

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

void append_text(std::string& out, const char* text, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// The form an outcome gives: the host itself, or what the call wrote.
void append_form(std::string& out, bool is_text, const std::string& host,
                 const std::string& written) {
  out += '\t';
  const std::string& form = is_text ? host : written;
  append_text(out, form.data(), form.size());
}

void append_status(std::string& out, const HostOutcome& outcome) {
  out += '\t';
  if (outcome.ok) {
    out += "ok";
  } else {
    out += host_error_name(outcome.error);
    out += '@';
    out += std::to_string(outcome.error_label);
  }
}

void append_rule(std::string& out, DisplayRule rule) {
  out += '\t';
  out += rule == DisplayRule::none ? "-" : display_rule_name(rule);
}

// The results of every host, one line each. The buffers go from host to host
// as the R routines' loops pass them, holding what the last host left.
std::string results_of(const std::vector<std::string>& hosts, const NormalizeOptions& options) {
  std::string out;
  std::string ascii;
  std::string unicode;
  std::string display;
  std::string scratch;
  for (const std::string& host : hosts) {
    const char* text = host.data();
    const std::size_t size = host.size();
    append_text(out, text, size);

    HostOutcome outcome = host_check_into(text, size, options, ascii, unicode);
    append_status(out, outcome);
    if (outcome.ok) {
      append_form(out, outcome.ascii_is_text, host, ascii);
      append_form(out, outcome.unicode_is_text, host, unicode);
    }
    outcome = host_normalize_into(text, size, options, ascii);
    append_status(out, outcome);
    if (outcome.ok) append_form(out, outcome.ascii_is_text, host, ascii);
    outcome = host_to_unicode_into(text, size, options, unicode);
    append_status(out, outcome);
    if (outcome.ok) append_form(out, outcome.unicode_is_text, host, unicode);

    for (const DisplayLevel level : {DisplayLevel::moderate, DisplayLevel::high}) {
      DisplayRule rule = DisplayRule::none;
      outcome = host_to_display_into(text, size, options, scratch, display, rule, level);
      append_status(out, outcome);
      if (outcome.ok) {
        append_form(out, outcome.unicode_is_text, host, display);
        append_rule(out, rule);
      }
    }
    outcome = host_skeleton_into(text, size, options, scratch, display);
    append_status(out, outcome);
    if (outcome.ok) append_form(out, outcome.unicode_is_text, host, display);
    out += '\n';
  }
  return out;
}

const Recorded* recorded_row(const std::string& corpus, const std::string& version,
                             const std::string& flags) {
  for (const Recorded& row : recorded) {
    if (corpus == row.corpus && version == row.version && flags == row.flags) return &row;
  }
  return nullptr;
}

// Writes text to folder/name, creating the folder; returns the file's path.
std::string write_results(const fs::path& folder, const std::string& name,
                          const std::string& text) {
  fs::create_directories(folder);
  const fs::path path = fs::absolute(folder / name);
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

std::string hex64(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Compares the results of corpus under version, in each flag set, with the
// recorded digests.
void expect_frozen(const Corpus& corpus, UnicodeVersion version) {
  const std::string version_name = unicode_version_string(version);
  const char* const dump_variable = std::getenv("RAVELIN_FROZEN_DUMP");
  const bool dump_all = dump_variable != nullptr && *dump_variable != '\0';
  const fs::path dump_folder = dump_all ? fs::path(dump_variable) : fs::path("frozen_results");
  for (const FlagSet& flags : flag_sets) {
    NormalizeOptions options{};
    options.check_hyphens = flags.on;
    options.use_std3_ascii_rules = flags.on;
    options.verify_dns_length = flags.on;
    options.version = version;
    options.url_rules = false;
    const std::string results = results_of(corpus.hosts, options);
    const std::uint64_t digest = fnv1a(results);
    const Recorded* row = recorded_row(corpus.name, version_name, flags.name);
    const bool same =
        row != nullptr && row->digest == digest && row->hosts == corpus.hosts.size();
    if (same && !dump_all) continue;
    const std::string path = write_results(
        dump_folder, corpus.name + "-" + version_name + "-" + flags.name + ".txt", results);
    if (same) continue;

    std::ostringstream message;
    message << corpus.name << " under " << version_name << ", " << flags.name << ": ";
    if (row == nullptr) {
      message << "no digest recorded.";
    } else {
      message << "the results of " << corpus.hosts.size() << " hosts have digest "
              << hex64(digest) << ", recorded " << hex64(row->digest) << " from " << row->hosts
              << " hosts.";
    }
    message << "\nThe results are in " << path
            << "; diff them with those of an earlier build (see the top of this file)."
            << "\nOnly if the change is intended, record: {\"" << corpus.name << "\", \""
            << version_name << "\", \"" << flags.name << "\", " << corpus.hosts.size() << ", "
            << hex64(digest) << "u},";
    ADD_FAILURE() << message.str();
  }
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FrozenPlainResults, ConformanceFiles) {
  std::vector<std::string> missing;
  for (const UnicodeVersion version : ravelin_test::every_unicode_version()) {
    const std::string path =
        std::string(RAVELIN_UNICODE_DATA) + "/" + unicode_version_string(version) + "/IdnaTestV2.txt";
    if (!std::ifstream(path)) {
      missing.push_back(path);
      continue;
    }
    std::vector<ravelin_test::IdnaTestLine> lines;
    std::string error;
    ASSERT_TRUE(ravelin_test::read_idna_test_file(path, lines, error)) << error;
    Corpus sources{"idna_source", {}};
    Corpus to_ascii_n{"idna_to_ascii_n", {}};
    for (const ravelin_test::IdnaTestLine& line : lines) {
      sources.hosts.push_back(line.source);
      to_ascii_n.hosts.push_back(line.to_ascii_n);
    }
    expect_frozen(sources, version);
    expect_frozen(to_ascii_n, version);
  }
  if (!missing.empty()) GTEST_SKIP() << "no conformance file at " << missing.front();
}

TEST(FrozenPlainResults, FuzzSeeds) {
  const fs::path corpus_folder = fs::path(RAVELIN_SOURCE_DIR) / "fuzz" / "corpus";
  if (!fs::is_directory(corpus_folder)) GTEST_SKIP() << "no seed corpus at " << corpus_folder;
  for (const char* target : {"host", "domain"}) {
    const fs::path folder = corpus_folder / target;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    // The seeds in the order of their names, which are digests of their
    // contents: directory order is the file system's.
    std::vector<fs::path> seeds;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    Corpus corpus{std::string("fuzz_") + target, {}};
    for (const fs::path& seed : seeds) {
      std::ifstream in(seed, std::ios::binary);
      corpus.hosts.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
    }
    for (const UnicodeVersion version : ravelin_test::every_unicode_version()) {
      expect_frozen(corpus, version);
    }
  }
}

TEST(FrozenPlainResults, BenchCorpus) {
  // Only a missing interpreter skips; a script that fails fails the test.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed: the benchmark corpus is written by it";
  }
  std::string folder_template =
      (fs::temp_directory_path() / "ravelin-frozen-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder_template.data()), nullptr);
  const fs::path folder = folder_template;
  const std::string command = "python3 '" + std::string(RAVELIN_SOURCE_DIR) +
                              "/bench/make_corpus.py' --out '" + folder.string() + "' --count " +
                              std::to_string(bench_corpus_count) + " --seed " +
                              std::to_string(bench_corpus_seed);
  const int status = std::system(command.c_str());
  std::vector<Corpus> corpora;
  for (const char* name : bench_corpus_classes) {
    corpora.push_back(Corpus{name, read_lines(folder / (std::string(name) + ".txt"))});
  }
  fs::remove_all(folder);
  ASSERT_EQ(status, 0) << command;
  for (const Corpus& corpus : corpora) {
    ASSERT_EQ(corpus.hosts.size(), static_cast<std::size_t>(bench_corpus_count)) << corpus.name;
    for (const UnicodeVersion version : ravelin_test::every_unicode_version()) {
      expect_frozen(corpus, version);
    }
  }
}

}  // namespace
