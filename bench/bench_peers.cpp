// Host normalisation, the Unicode form of hosts and whole-name Punycode side
// by side with ICU and libidn2, on the same hosts in the same process, with a plain copy of each
// host as the floor; skeletons and the safe display form beside ICU's spoof
// checker. The hosts come from bench/make_corpus.py (four classes);
// the folder is compiled in and RAVELIN_BENCH_CORPUS overrides it.
//
// Before timing, every host of a class goes through all three: a host on which
// a peer disagrees with this library (other output, or success against
// failure) is counted and left out of every timing of that class, so that all
// contenders run on identical inputs (for the Unicode form, only ICU's
// disagreements leave a host out: see host_set). bench/peer_table.py turns the JSON
// output into the table of ratios that `make bench` prints.
#include <benchmark/benchmark.h>
#include <idn2.h>
#include <unicode/uidna.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "domain/service.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"

// libidn2's label codec. Its header does not declare it and the library
// exports it only under a non-default symbol version, so it is looked up at
// run time; the whole-name wrappers below build on it, as the nearest thing
// libidn2 has to this library's PunycodeService.
using Idn2PunycodeEncode = int (*)(std::size_t, const std::uint32_t*, std::size_t*, char*);
using Idn2PunycodeDecode = int (*)(std::size_t, const char*, std::size_t*, std::uint32_t*);

using namespace ravelin;

namespace {

const NormalizeOptions options{false, false, false, UnicodeVersion::v17_0_0};

enum HostClass { ascii_lower = 0, ascii_mixed = 1, idn_unicode = 2, idn_ace = 3 };
const char* const class_files[] = {"ascii_lower", "ascii_mixed", "idn_unicode", "idn_ace"};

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

struct Outcome {
  bool ok;
  std::string value;
  bool operator==(const Outcome& other) const {
    return ok == other.ok && (!ok || value == other.value);
  }
};

// ---------------------------------------------------------------- the peers

UIDNA* icu_uts46() {
  static UIDNA* const idna = [] {
    UErrorCode error = U_ZERO_ERROR;
    UIDNA* made = uidna_openUTS46(
        UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_CHECK_BIDI |
            UIDNA_CHECK_CONTEXTJ,
        &error);
    if (U_FAILURE(error)) throw std::runtime_error("uidna_openUTS46 failed");
    return made;
  }();
  return idna;
}

// ICU writes into the caller's buffer; success means no error of any kind.
inline bool icu_to_ascii(const std::string& host, char* out, int capacity, int& length) {
  UErrorCode error = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  length = uidna_nameToASCII_UTF8(icu_uts46(), host.data(), static_cast<int32_t>(host.size()),
                                  out, capacity, &info, &error);
  return U_SUCCESS(error) && info.errors == 0;
}

inline bool icu_to_unicode(const std::string& host, char* out, int capacity, int& length) {
  UErrorCode error = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  length = uidna_nameToUnicodeUTF8(icu_uts46(), host.data(), static_cast<int32_t>(host.size()),
                                   out, capacity, &info, &error);
  return U_SUCCESS(error) && info.errors == 0;
}

// The two forms a host is timed in: argument 0 of every set and benchmark of
// hosts below.
enum HostForm { to_ascii = 0, to_unicode = 1 };

Outcome icu_outcome(HostForm form, const std::string& host) {
  char out[1024];
  int length = 0;
  const bool ok = form == to_ascii ? icu_to_ascii(host, out, sizeof out, length)
                                   : icu_to_unicode(host, out, sizeof out, length);
  if (!ok) return {false, {}};
  return {true, std::string(out, static_cast<std::size_t>(length))};
}

Outcome idn2_outcome(HostForm form, const std::string& host) {
  char* out = nullptr;
  const int rc = form == to_ascii
                     ? idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(host.c_str()),
                                      reinterpret_cast<std::uint8_t**>(&out), IDN2_NONTRANSITIONAL)
                     : idn2_to_unicode_8z8z(host.c_str(), &out, IDN2_NONTRANSITIONAL);
  Outcome outcome{rc == IDN2_OK, {}};
  if (rc == IDN2_OK) outcome.value = out;
  idn2_free(out);
  return outcome;
}

NormalizeResult ravelin_form(HostForm form, const std::string& host) {
  return form == to_ascii ? host_normalize_one(host, options)
                          : host_to_unicode_one(host.data(), host.size(), options);
}

Outcome ravelin_outcome(HostForm form, const std::string& host) {
  NormalizeResult result = ravelin_form(form, host);
  return {result.ok, std::move(result.value)};
}

template <class Function>
Function idn2_symbol(const char* name) {
  // Keep a handle open so the symbol stays valid; libidn2 is already loaded.
  static void* const library = dlopen("libidn2.so.0", RTLD_NOW | RTLD_NOLOAD);
  void* symbol = library != nullptr ? dlvsym(library, name, "IDN2_0.0.0") : nullptr;
  return reinterpret_cast<Function>(symbol);
}

const Idn2PunycodeEncode idn2_punycode_encode =
    idn2_symbol<Idn2PunycodeEncode>("_idn2_punycode_encode");
const Idn2PunycodeDecode idn2_punycode_decode =
    idn2_symbol<Idn2PunycodeDecode>("_idn2_punycode_decode");

// Valid UTF-8 only (the corpus is): the peer wrappers should cost no more
// than the label codec they wrap.
std::size_t utf8_to_u32(const char* text, std::size_t size, std::uint32_t* out) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t extra;
    if (lead < 0x80) {
      cp = lead;
      extra = 0;
    } else if (lead < 0xE0) {
      cp = lead & 0x1F;
      extra = 1;
    } else if (lead < 0xF0) {
      cp = lead & 0x0F;
      extra = 2;
    } else {
      cp = lead & 0x07;
      extra = 3;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out[count++] = cp;
    i += extra + 1;
  }
  return count;
}

// Whole-name Punycode with libidn2's label codec: labels with non-ASCII bytes
// become "xn--" and their Punycode; the rest is copied.
bool idn2_encode_domain(const std::string& domain, std::string& out) {
  out.clear();
  std::uint32_t points[256];
  char encoded[512];
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    if (dot == std::string::npos) dot = domain.size();
    const char* label = domain.data() + start;
    const std::size_t size = dot - start;
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i) ascii &= static_cast<unsigned char>(label[i]) < 0x80;
    if (ascii) {
      out.append(label, size);
    } else {
      if (size > 256) return false;
      const std::size_t count = utf8_to_u32(label, size, points);
      std::size_t length = sizeof encoded;
      if (idn2_punycode_encode(count, points, &length, encoded) != IDN2_OK) return false;
      out.append("xn--").append(encoded, length);
    }
    if (dot == domain.size()) return true;
    out.push_back('.');
    start = dot + 1;
  }
}

void append_utf8_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool idn2_decode_domain(const std::string& domain, std::string& out) {
  out.clear();
  std::uint32_t points[256];
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    if (dot == std::string::npos) dot = domain.size();
    const char* label = domain.data() + start;
    const std::size_t size = dot - start;
    if (size > 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
        label[3] == '-') {
      std::size_t count = sizeof points / sizeof points[0];
      if (idn2_punycode_decode(size - 4, label + 4, &count, points) != IDN2_OK) return false;
      for (std::size_t i = 0; i < count; ++i) append_utf8_point(out, points[i]);
    } else {
      out.append(label, size);
    }
    if (dot == domain.size()) return true;
    out.push_back('.');
    start = dot + 1;
  }
}

// ------------------------------------------------------------ the host sets

struct HostSet {
  std::vector<std::string> hosts;  // those on which everybody agrees
  std::size_t total = 0;
  std::size_t disagree_icu = 0;
  std::size_t disagree_idn2 = 0;
};

const HostSet& host_set(HostForm form, int host_class) {
  static HostSet sets[2][4];
  static bool ready[2][4] = {};
  HostSet& set = sets[form][host_class];
  if (ready[form][host_class]) return set;
  for (std::string& host : read_class(host_class)) {
    ++set.total;
    const Outcome ours = ravelin_outcome(form, host);
    const bool icu_agrees = icu_outcome(form, host) == ours;
    const bool idn2_agrees = idn2_outcome(form, host) == ours;
    set.disagree_icu += !icu_agrees;
    set.disagree_idn2 += !idn2_agrees;
    // libidn2's to_unicode neither maps case nor checks what it decodes, so
    // it gives another answer on every mixed-case host: for that form its
    // disagreements are counted, and the hosts timed are ICU's and ours.
    const bool timed = icu_agrees && (idn2_agrees || form == to_unicode);
    if (timed) set.hosts.push_back(std::move(host));
  }
  ready[form][host_class] = true;
  return set;
}

const HostSet& host_set(const benchmark::State& state) {
  return host_set(static_cast<HostForm>(state.range(0)), static_cast<int>(state.range(1)));
}

Outcome service_outcome(const PunycodeService& service, const std::string& domain, bool encode) {
  try {
    return {true, encode ? service.encode_domain(domain) : service.decode_domain(domain)};
  } catch (const RavelinError&) {
    return {false, {}};
  }
}

// Empty when libidn2 lacks its label codec: those benchmarks are skipped.
const HostSet& punycode_set(bool encode) {
  static HostSet sets[2];
  static bool ready[2] = {};
  HostSet& set = sets[encode];
  if (ready[encode]) return set;
  ready[encode] = true;
  if (idn2_punycode_encode == nullptr || idn2_punycode_decode == nullptr) return set;
  const PunycodeService service(false, false);
  for (std::string& host : read_class(encode ? idn_unicode : idn_ace)) {
    ++set.total;
    Outcome theirs{false, {}};
    theirs.ok = encode ? idn2_encode_domain(host, theirs.value)
                       : idn2_decode_domain(host, theirs.value);
    const bool agrees = service_outcome(service, host, encode) == theirs;
    set.disagree_idn2 += !agrees;
    if (agrees) set.hosts.push_back(std::move(host));
  }
  return set;
}

// ------------------------------------------------------------------ timing

template <class Work>
void run(benchmark::State& state, const HostSet& set, Work work) {
  if (set.hosts.empty()) {
    state.SkipWithError("no host to time");
    return;
  }
  for (auto _ : state) {
    for (const std::string& host : set.hosts) work(host);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * set.hosts.size()));
  state.counters["hosts"] = static_cast<double>(set.hosts.size());
  state.counters["total"] = static_cast<double>(set.total);
  state.counters["disagree_icu"] = static_cast<double>(set.disagree_icu);
  state.counters["disagree_idn2"] = static_cast<double>(set.disagree_idn2);
}

void BM_Copy(benchmark::State& state) {
  run(state, host_set(state), [](const std::string& host) {
    std::string copy = host;
    benchmark::DoNotOptimize(copy);
  });
}

// Each library through the call a bulk caller uses: ICU writes into the
// caller's buffer, and so does this library's *_into form, the one the R
// routines call, which reports a host that is its own form instead of
// copying it (the caller holds the text already). BM_RavelinResult times
// the one-host calls that return a new string.
void BM_Ravelin(benchmark::State& state) {
  const auto form = static_cast<HostForm>(state.range(0));
  std::string buffer;
  run(state, host_set(state), [form, &buffer](const std::string& host) {
    const HostOutcome outcome =
        form == to_ascii ? host_normalize_into(host.data(), host.size(), options, buffer)
                         : host_to_unicode_into(host.data(), host.size(), options, buffer);
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(buffer.data());
  });
}

void BM_RavelinResult(benchmark::State& state) {
  const auto form = static_cast<HostForm>(state.range(0));
  run(state, host_set(state), [form](const std::string& host) {
    benchmark::DoNotOptimize(ravelin_form(form, host));
  });
}

void BM_Icu(benchmark::State& state) {
  const bool ascii = state.range(0) == to_ascii;
  run(state, host_set(state), [ascii](const std::string& host) {
    char out[1024];
    int length = 0;
    benchmark::DoNotOptimize(ascii ? icu_to_ascii(host, out, sizeof out, length)
                                   : icu_to_unicode(host, out, sizeof out, length));
    benchmark::DoNotOptimize(out);
  });
}

void BM_Idn2(benchmark::State& state) {
  const bool ascii = state.range(0) == to_ascii;
  run(state, host_set(state), [ascii](const std::string& host) {
    char* out = nullptr;
    benchmark::DoNotOptimize(
        ascii ? idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(host.c_str()),
                               reinterpret_cast<std::uint8_t**>(&out), IDN2_NONTRANSITIONAL)
              : idn2_to_unicode_8z8z(host.c_str(), &out, IDN2_NONTRANSITIONAL));
    idn2_free(out);
  });
}

void BM_PunyCopy(benchmark::State& state) {
  run(state, punycode_set(state.range(0) != 0), [](const std::string& host) {
    std::string copy = host;
    benchmark::DoNotOptimize(copy);
  });
}

void BM_PunyRavelin(benchmark::State& state) {
  const bool encode = state.range(0) != 0;
  const PunycodeService service(false, false);
  run(state, punycode_set(encode), [&](const std::string& host) {
    benchmark::DoNotOptimize(encode ? service.encode_domain(host) : service.decode_domain(host));
  });
}

void BM_PunyIdn2(benchmark::State& state) {
  const bool encode = state.range(0) != 0;
  std::string out;
  run(state, punycode_set(encode), [&](const std::string& host) {
    benchmark::DoNotOptimize(encode ? idn2_encode_domain(host, out)
                                    : idn2_decode_domain(host, out));
  });
}

// ---------------------------------------------- skeletons and safe display

// ICU's spoof checker: the skeleton, and the checks that match the display
// rules (Identifier_Status through the allowed set, the restriction level at
// Moderately Restrictive, mixed numbers, invisible marks).
USpoofChecker* icu_spoof() {
  static USpoofChecker* const checker = [] {
    UErrorCode error = U_ZERO_ERROR;
    USpoofChecker* made = uspoof_open(&error);
    USet* allowed = uset_cloneAsThawed(uspoof_getRecommendedSet(&error));
    uset_addAll(allowed, uspoof_getInclusionSet(&error));
    uspoof_setAllowedChars(made, allowed, &error);
    uset_close(allowed);
    uspoof_setRestrictionLevel(made, USPOOF_MODERATELY_RESTRICTIVE);
    uspoof_setChecks(made,
                     USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE |
                         USPOOF_CHAR_LIMIT,
                     &error);
    if (U_FAILURE(error)) throw std::runtime_error("uspoof_open failed");
    return made;
  }();
  return checker;
}

inline int icu_skeleton(const char* text, int size, char* out, int capacity) {
  UErrorCode error = U_ZERO_ERROR;
  return uspoof_getSkeletonUTF8(icu_spoof(), 0, text, size, out, capacity, &error);
}

// The display rules judge each label on its own, so ICU checks each label
// of the Unicode form (one check of the whole host would mix the scripts of
// its labels); it is spared writing the xn-- form of a label it flags.
inline bool icu_display_flags(const char* unicode, int size) {
  bool flagged = false;
  int start = 0;
  for (int i = 0; i <= size; ++i) {
    if (i < size && unicode[i] != '.') continue;
    bool ascii = true;
    for (int k = start; k < i; ++k) ascii &= static_cast<unsigned char>(unicode[k]) < 0x80;
    if (!ascii) {
      UErrorCode error = U_ZERO_ERROR;
      flagged |= uspoof_check2UTF8(icu_spoof(), unicode + start, i - start, nullptr, &error) != 0;
    }
    start = i + 1;
  }
  return flagged;
}

// The Unicode forms of a class's timed hosts, for the skeleton step alone.
const std::vector<std::string>& unicode_forms(int host_class) {
  static std::vector<std::string> forms[4];
  static bool ready[4] = {};
  if (!ready[host_class]) {
    for (const std::string& host : host_set(to_unicode, host_class).hosts) {
      forms[host_class].push_back(ravelin_outcome(to_unicode, host).value);
    }
    ready[host_class] = true;
  }
  return forms[host_class];
}

// Arguments of the benchmarks below: the class. They time the Unicode
// form's hosts (those on which ICU's ToUnicode agrees), with kept buffers.
const HostSet& unicode_set(const benchmark::State& state) {
  return host_set(to_unicode, static_cast<int>(state.range(0)));
}

void BM_Skeleton(benchmark::State& state) {
  std::string unicode, skeleton;
  run(state, unicode_set(state), [&](const std::string& host) {
    benchmark::DoNotOptimize(host_skeleton_into(host.data(), host.size(), options, unicode, skeleton));
    benchmark::DoNotOptimize(skeleton.data());
  });
}

// Argument: the class; the level is the benchmark's.
template <DisplayLevel level>
void BM_Display(benchmark::State& state) {
  std::string unicode, display;
  run(state, unicode_set(state), [&](const std::string& host) {
    DisplayRule rule = DisplayRule::none;
    benchmark::DoNotOptimize(
        host_to_display_into(host.data(), host.size(), options, unicode, display, rule, level));
    benchmark::DoNotOptimize(rule);
  });
}

void BM_IcuSkeleton(benchmark::State& state) {
  run(state, unicode_set(state), [](const std::string& host) {
    char unicode[1024], skeleton[4096];
    int length = 0;
    if (icu_to_unicode(host, unicode, sizeof unicode, length)) {
      benchmark::DoNotOptimize(icu_skeleton(unicode, length, skeleton, sizeof skeleton));
    }
    benchmark::DoNotOptimize(skeleton);
  });
}

void BM_IcuDisplay(benchmark::State& state) {
  run(state, unicode_set(state), [](const std::string& host) {
    char unicode[1024];
    int length = 0;
    if (icu_to_unicode(host, unicode, sizeof unicode, length)) {
      benchmark::DoNotOptimize(icu_display_flags(unicode, length));
    }
  });
}

// The skeleton step alone, on the Unicode forms: forms[i] is the form of
// the i-th host of the set, which run walks in order.
void BM_SkeletonStep(benchmark::State& state) {
  const std::vector<std::string>& forms = unicode_forms(static_cast<int>(state.range(0)));
  std::string skeleton;
  run(state, unicode_set(state), [&, i = std::size_t{0}](const std::string&) mutable {
    const std::string& form = forms[i++ % forms.size()];
    benchmark::DoNotOptimize(text_skeleton(form.data(), form.size(), options.version, skeleton));
    benchmark::DoNotOptimize(skeleton.data());
  });
}

void BM_IcuSkeletonStep(benchmark::State& state) {
  const std::vector<std::string>& forms = unicode_forms(static_cast<int>(state.range(0)));
  run(state, unicode_set(state), [&, i = std::size_t{0}](const std::string&) mutable {
    const std::string& form = forms[i++ % forms.size()];
    char skeleton[4096];
    benchmark::DoNotOptimize(
        icu_skeleton(form.data(), static_cast<int>(form.size()), skeleton, sizeof skeleton));
    benchmark::DoNotOptimize(skeleton);
  });
}

// Arguments: the form (0 ASCII, 1 Unicode), then the class (0 ascii_lower,
// 1 ascii_mixed, 2 idn_unicode, 3 idn_ace).
BENCHMARK(BM_Copy)->ArgsProduct({{to_ascii, to_unicode}, {0, 1, 2, 3}});
BENCHMARK(BM_Ravelin)->ArgsProduct({{to_ascii, to_unicode}, {0, 1, 2, 3}});
BENCHMARK(BM_RavelinResult)->ArgsProduct({{to_ascii, to_unicode}, {0, 1, 2, 3}});
BENCHMARK(BM_Icu)->ArgsProduct({{to_ascii, to_unicode}, {0, 1, 2, 3}});
BENCHMARK(BM_Idn2)->ArgsProduct({{to_ascii, to_unicode}, {0, 1, 2, 3}});
// Argument: 1 encode (idn_unicode hosts), 0 decode (idn_ace hosts).
BENCHMARK(BM_PunyCopy)->Arg(1)->Arg(0);
BENCHMARK(BM_PunyRavelin)->Arg(1)->Arg(0);
BENCHMARK(BM_PunyIdn2)->Arg(1)->Arg(0);
// Argument: the class (2 idn_unicode, 3 idn_ace).
BENCHMARK(BM_Skeleton)->Arg(idn_unicode)->Arg(idn_ace);
BENCHMARK(BM_Display<DisplayLevel::moderate>)
    ->Name("BM_Display")
    ->Arg(idn_unicode)
    ->Arg(idn_ace);
BENCHMARK(BM_Display<DisplayLevel::high>)->Name("BM_DisplayHigh")->Arg(idn_unicode)->Arg(idn_ace);
BENCHMARK(BM_IcuSkeleton)->Arg(idn_unicode)->Arg(idn_ace);
BENCHMARK(BM_IcuDisplay)->Arg(idn_unicode)->Arg(idn_ace);
BENCHMARK(BM_SkeletonStep)->Arg(idn_unicode);
BENCHMARK(BM_IcuSkeletonStep)->Arg(idn_unicode);

}  // namespace
