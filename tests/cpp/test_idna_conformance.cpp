// Every line of the UTS #46 conformance file (IdnaTestV2.txt) of every
// built-in version, under all three flags on and all three off: the toAsciiN
// column against host_normalize_one, the toUnicode column against
// host_to_unicode_one. An accepted result must equal the file's; a line with
// errors must be rejected for a reason whose condition the line lists. The
// only differences allowed are the departure classes below, each a rule of
// the design, with its exact count per version, flag set and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_error.hpp"
#include "host/normalize.hpp"
#include "support/idna_test_file.hpp"
#include "support/text.hpp"
#include "support/typed_versions.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;
using ravelin_test::IdnaTestLine;

namespace {

// X(name): one class of lines where the library and the file differ by design.
#define RAVELIN_DEPARTURES(X)                                                             \
  /* A literal '.' at the end marks the root and is kept, under verify_dns_length      \
     too; the file counts it as an empty last label (A4_2). */                            \
  X(root_dot_kept)                                                                        \
  /* An empty label fails every host (the empty host, a leading '.', a..b), with       \
     verify_dns_length off too: no DNS name or URL host has one. */                       \
  X(empty_label)                                                                          \
  /* Only a literal '.' at the very end of the input marks the root: a host that ends  \
     in a full stop only after mapping (U+3002 and its kin, or a '.' followed by code  \
     points mapped to nothing) leaves an empty last label, which fails. */                \
  X(mapped_stop_at_end)                                                                   \
  /* The Unicode form of a host is rejected exactly when its ASCII form is, so a name  \
     too long for DNS fails ToUnicode too under verify_dns_length. */                     \
  X(dns_length_in_to_unicode)                                                             \
  /* A Unicode label beginning with "xn--" fails with check_hyphens off under every    \
     version (the next reader would decode it again): 16.0.0's revision of UTS #46     \
     added that rule (V4), and files before it accept such a label. */                    \
  X(xn_prefix_in_older_file)                                                              \
  /* Hosts are UTF-8, which cannot hold a surrogate: such a source arrives as the      \
     three ill-formed bytes of one and fails as invalid UTF-8, as the file's header     \
     allows for implementations that take only well-formed text. */                       \
  X(ill_formed_source)                                                                    \
  /* Faults that the library mends, so that no line may fall in them: a Unicode label  \
     beginning with "xn--" accepted with check_hyphens off, and an "xn--" label         \
     refused for ASCII other than letters, digits and '-' before its last '-'. */        \
  X(xn_prefix_unchecked)                                                                  \
  X(ascii_punycode_refused)

#define RAVELIN_DEPARTURE_ENUMERATOR(NAME) NAME,
enum class Departure { RAVELIN_DEPARTURES(RAVELIN_DEPARTURE_ENUMERATOR) };
#undef RAVELIN_DEPARTURE_ENUMERATOR

// The expected number of lines in each class, by flag set and column; a
// class not listed for a version has none.
struct ExpectedCounts {
  const char* version;
  Departure departure;
  std::array<int, 4> counts;
};
// clang-format off
constexpr ExpectedCounts expected_counts[] = {
    //                                              flags on             flags off
    //                                              toAsciiN toUnicode   toAsciiN toUnicode
    {"15.1.0", Departure::empty_label,              { 0,      0,         58,       0}},
    {"15.1.0", Departure::mapped_stop_at_end,       { 7,      7,          8,       8}},
    {"15.1.0", Departure::dns_length_in_to_unicode, { 0,     36,          0,       0}},
    {"15.1.0", Departure::xn_prefix_in_older_file,  { 0,      0,          1,       1}},
    {"16.0.0", Departure::root_dot_kept,            {57,      0,          0,       0}},
    {"16.0.0", Departure::empty_label,              { 0,      0,         65,       0}},
    {"16.0.0", Departure::mapped_stop_at_end,       { 0,      9,         10,      10}},
    {"16.0.0", Departure::dns_length_in_to_unicode, { 0,     44,          0,       0}},
    {"16.0.0", Departure::ill_formed_source,        { 2,      2,          2,       2}},
    {"17.0.0", Departure::root_dot_kept,            {59,      0,          0,       0}},
    {"17.0.0", Departure::empty_label,              { 0,      0,         65,       0}},
    {"17.0.0", Departure::mapped_stop_at_end,       { 0,      9,         10,      10}},
    {"17.0.0", Departure::dns_length_in_to_unicode, { 0,     44,          0,       0}},
    {"17.0.0", Departure::ill_formed_source,        { 2,      2,          2,       2}},
};
// clang-format on

#define RAVELIN_DEPARTURE_NAME(NAME) #NAME,
constexpr const char* departure_names[] = {RAVELIN_DEPARTURES(RAVELIN_DEPARTURE_NAME)};
#undef RAVELIN_DEPARTURE_NAME
constexpr std::size_t departure_count = std::size(departure_names);

enum class Column { to_ascii_n, to_unicode };
constexpr const char* column_names[] = {"toAsciiN", "toUnicode"};

// CheckJoiners and CheckBidi are always on in the library. When the three
// flags are off, the codes they switch off are ignored.
struct FlagSet {
  const char* name;
  bool on;
};
constexpr FlagSet flag_sets[] = {{"flags on", true}, {"flags off", false}};
const char* const codes_of_off_flags[] = {"A4_1", "A4_2", "V2", "V3", "U1"};

int expected_count(const std::string& version, std::size_t flag_set, Column column,
                   Departure departure) {
  for (const ExpectedCounts& e : expected_counts) {
    if (version == e.version && e.departure == departure) {
      return e.counts[2 * flag_set + static_cast<std::size_t>(column)];
    }
  }
  return 0;
}

bool lists(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<std::string> codes_in_force(const std::vector<std::string>& codes,
                                        const FlagSet& flags) {
  std::vector<std::string> kept;
  for (const std::string& code : codes) {
    if (flags.on || std::find(std::begin(codes_of_off_flags), std::end(codes_of_off_flags),
                              code) == std::end(codes_of_off_flags)) {
      kept.push_back(code);
    }
  }
  return kept;
}

// Whether one of the reason's conditions is among codes.
bool reason_listed(HostError error, const std::vector<std::string>& codes) {
  std::istringstream conditions(host_error_conditions(error));
  std::string condition;
  while (conditions >> condition) {
    if (lists(codes, condition)) return true;
  }
  return false;
}

// An empty label other than the root's after a final '.'.
bool has_empty_label(const std::string& host) {
  return host.empty() || host.front() == '.' || host.find("..") != std::string::npos;
}

// A label that begins with "xn--" (in a Unicode form: one decoded from it).
bool has_xn_label(const std::string& host) {
  std::istringstream labels(host);
  std::string label;
  while (std::getline(labels, label, '.')) {
    if (label.compare(0, 4, "xn--") == 0) return true;
  }
  return false;
}

// An "xn--" label of an ASCII host with a character other than a letter,
// digit or '-' before its last '-'.
bool has_ascii_punycode(const std::string& host) {
  std::istringstream labels(host);
  std::string label;
  while (std::getline(labels, label, '.')) {
    if (label.compare(0, 4, "xn--") != 0) continue;
    const std::size_t delimiter = label.rfind('-');
    for (std::size_t i = 4; i < delimiter; ++i) {
      const char c = label[i];
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return true;
    }
  }
  return false;
}

// One line's check in one column under one flag set.
struct Case {
  const IdnaTestLine& line;
  const FlagSet& flags;
  Column column;
  const std::string& expected;
  const std::vector<std::string>& codes;  // those in force under flags
  const std::vector<std::string>& all_codes;  // as the file lists them
  const NormalizeResult& result;
};

// The class that explains a case where exactly one of the library and the
// file accepts, with the reasons a rejection in that class may give; false
// when no class does.
bool classify(const Case& c, Departure& departure, std::vector<HostError>& reasons) {
  const std::string& source = c.line.source;
  reasons.clear();
  if (c.result.ok) {
    if (c.column == Column::to_ascii_n && c.flags.on &&
        c.codes == std::vector<std::string>{"A4_2"} && !source.empty() && source.back() == '.' &&
        c.result.value == c.expected) {
      departure = Departure::root_dot_kept;
      return true;
    }
    if (c.codes == std::vector<std::string>{"V4"}) {
      departure = Departure::xn_prefix_unchecked;
      return true;
    }
    return false;
  }
  if (has_empty_label(c.expected)) {
    departure = Departure::empty_label;
    reasons = {HostError::empty_label};
    return true;
  }
  if (!c.expected.empty() && c.expected.back() == '.' && (source.empty() || source.back() != '.')) {
    departure = Departure::mapped_stop_at_end;
    reasons = {HostError::empty_label};
    return true;
  }
  if (!c.flags.on && has_xn_label(c.line.to_unicode)) {
    departure = Departure::xn_prefix_in_older_file;
    reasons = {HostError::xn_prefix};
    return true;
  }
  if (has_ascii_punycode(c.line.to_ascii_n)) {
    departure = Departure::ascii_punycode_refused;
    reasons = {HostError::invalid_punycode};
    return true;
  }
  if (c.column == Column::to_unicode && c.flags.on &&
      (lists(c.line.to_ascii_n_status, "A4_1") || lists(c.line.to_ascii_n_status, "A4_2"))) {
    departure = Departure::dns_length_in_to_unicode;
    reasons = {HostError::label_too_long, HostError::name_too_long};
    return true;
  }
  return false;
}

std::string describe(const Case& c) {
  std::ostringstream out;
  out << " (" << c.flags.name << ", " << column_names[static_cast<int>(c.column)] << "): source \""
      << c.line.source << "\" [" << ravelin_test::hex(c.line.source) << "]: the file ";
  if (c.codes.empty()) {
    out << "accepts as \"" << c.expected << "\"";
  } else {
    out << "rejects with";
    for (const std::string& code : c.codes) out << ' ' << code;
  }
  out << "; the library ";
  if (c.result.ok) {
    out << "accepts as \"" << c.result.value << "\"";
  } else {
    out << "rejects with " << host_error_name(c.result.error) << " at label "
        << c.result.error_label;
  }
  return out.str();
}

template <class Tables>
class IdnaConformance : public ::testing::Test {};

TYPED_TEST_SUITE(IdnaConformance, ravelin_test::EveryVersion, ravelin_test::VersionName);

TYPED_TEST(IdnaConformance, EveryLine) {
  const std::string version = TypeParam::version();
  const std::string path = std::string(RAVELIN_UNICODE_DATA) + "/" + version + "/IdnaTestV2.txt";
  if (!std::ifstream(path)) GTEST_SKIP() << "no conformance file at " << path;
  std::vector<IdnaTestLine> lines;
  std::string error;
  ASSERT_TRUE(read_idna_test_file(path, lines, error)) << error;
  ASSERT_GT(lines.size(), 6000u) << path;
  UnicodeVersion unicode_version;
  ASSERT_TRUE(unicode_version_from_string(version.c_str(), unicode_version));

  // One message per case at most, and only the first few, so that a broken
  // build does not print thousands.
  constexpr int shown = 20;
  int unexplained = 0;
  auto report = [&](const Case& c, const std::string& what) {
    if (++unexplained <= shown) {
      ADD_FAILURE() << path << ":" << c.line.line_number << ": " << what << describe(c);
    }
  };

  for (std::size_t flag_set = 0; flag_set < std::size(flag_sets); ++flag_set) {
    const FlagSet& flags = flag_sets[flag_set];
    const NormalizeOptions options{flags.on, flags.on, flags.on, unicode_version};
    std::array<std::array<int, departure_count>, 2> counts{};
    for (const IdnaTestLine& line : lines) {
      const NormalizeResult ascii = host_normalize_one(line.source, options);
      const NormalizeResult unicode =
          host_to_unicode_one(line.source.data(), line.source.size(), options);
      const std::vector<std::string> ascii_codes = codes_in_force(line.to_ascii_n_status, flags);
      const std::vector<std::string> unicode_codes = codes_in_force(line.to_unicode_status, flags);
      const Case cases[] = {
          {line, flags, Column::to_ascii_n, line.to_ascii_n, ascii_codes, line.to_ascii_n_status,
           ascii},
          {line, flags, Column::to_unicode, line.to_unicode, unicode_codes, line.to_unicode_status,
           unicode},
      };
      for (const Case& c : cases) {
        int* column_counts = counts[static_cast<std::size_t>(c.column)].data();
        if (line.source_has_surrogate) {
          ++column_counts[static_cast<std::size_t>(Departure::ill_formed_source)];
          if (c.result.ok || c.result.error != HostError::invalid_utf8) {
            report(c, "a source holding a surrogate must fail as invalid_utf8");
          }
          continue;
        }
        const bool file_accepts = c.codes.empty();
        if (c.result.ok && file_accepts) {
          if (c.result.value != c.expected) report(c, "a different result");
          continue;
        }
        if (!c.result.ok && !file_accepts) {
          // Empty labels are refused whatever the flags, so that reason may
          // be one of the codes the flags switch off.
          const bool listed =
              reason_listed(c.result.error, c.codes) ||
              (c.result.error == HostError::empty_label && reason_listed(c.result.error, c.all_codes));
          if (!listed) report(c, "a reason the line does not list");
          continue;
        }
        Departure departure;
        std::vector<HostError> reasons;
        if (!classify(c, departure, reasons)) {
          report(c, "a difference in no departure class");
          continue;
        }
        ++column_counts[static_cast<std::size_t>(departure)];
        if (!c.result.ok &&
            std::find(reasons.begin(), reasons.end(), c.result.error) == reasons.end()) {
          report(c, std::string("a reason outside its class ") +
                        departure_names[static_cast<std::size_t>(departure)]);
        }
      }
    }
    for (Column column : {Column::to_ascii_n, Column::to_unicode}) {
      std::ostringstream observed;
      bool as_expected = true;
      for (std::size_t d = 0; d < departure_count; ++d) {
        const int got = counts[static_cast<std::size_t>(column)][d];
        const int want = expected_count(version, flag_set, column, static_cast<Departure>(d));
        as_expected = as_expected && got == want;
        observed << "\n  " << departure_names[d] << ": " << got << " (expected " << want << ")";
      }
      EXPECT_TRUE(as_expected) << path << ", " << flags.name << ", "
                               << column_names[static_cast<int>(column)]
                               << ": departure counts differ:" << observed.str();
    }
  }
  EXPECT_EQ(unexplained, 0) << "cases of " << path
                            << " that differ outside the departure classes or give a reason "
                               "the line does not list (the first "
                            << shown << " are shown above)";
}

}  // namespace

namespace {

// The reader on a small file: inherited blanks, "", escapes, status lists,
// and a line it must refuse.
TEST(IdnaTestFile, ReadsTheColumnsAsTheHeaderSays) {
  const std::string path = ::testing::TempDir() + "idna_test_file_fixture.txt";
  {
    std::ofstream out(path);
    out << "# a comment; with; semicolons\n"
           "\n"
           "fass.de; ; ; ; ; ;  # fass.de\n"
           "Fa\\u00DF.de; fa\\x{DF}.de ; ; xn--fa-hia.de; ; fass.de;  # faß.de\n"
           "\"\"; ; [X4_2]; ; [A4_1, A4_2]; ;  #\n"
           "a\\uD900z; ; [V7]; ; [V7, A3]; ;  # az\n"
           "a..c; ; [X4_2]; ; []; ;\n";
  }
  std::vector<IdnaTestLine> lines;
  std::string error;
  ASSERT_TRUE(ravelin_test::read_idna_test_file(path, lines, error)) << error;
  ASSERT_EQ(lines.size(), 5u);

  EXPECT_EQ(lines[0].line_number, 3u);
  EXPECT_EQ(lines[0].to_unicode, "fass.de");
  EXPECT_EQ(lines[0].to_ascii_n, "fass.de");
  EXPECT_TRUE(lines[0].to_ascii_n_status.empty());

  EXPECT_EQ(lines[1].source, "Fa\xc3\x9f.de");
  EXPECT_EQ(lines[1].to_unicode, "fa\xc3\x9f.de");
  EXPECT_EQ(lines[1].to_ascii_n, "xn--fa-hia.de");

  EXPECT_EQ(lines[2].source, "");
  EXPECT_EQ(lines[2].to_ascii_n, "");
  EXPECT_EQ(lines[2].to_unicode_status, (std::vector<std::string>{"X4_2"}));
  EXPECT_EQ(lines[2].to_ascii_n_status, (std::vector<std::string>{"A4_1", "A4_2"}));

  EXPECT_TRUE(lines[3].source_has_surrogate);
  EXPECT_EQ(lines[3].source, "a\xed\xa4\x80z");
  EXPECT_FALSE(lines[2].source_has_surrogate);

  EXPECT_EQ(lines[4].to_ascii_n_status, std::vector<std::string>{});  // an explicit []
  EXPECT_EQ(lines[4].to_unicode_status, (std::vector<std::string>{"X4_2"}));

  for (const char* bad : {"a; b; c\n", "a\\u00G1; ; ; ; ; ;\n", "a; ; V7; ; ; ;\n",
                          "a\\u00; ; ; ; ; ;\n", "a; ; [V7,]; ; ; ;\n"}) {
    std::ofstream(path) << bad;
    EXPECT_FALSE(ravelin_test::read_idna_test_file(path, lines, error)) << bad;
  }
  std::remove(path.c_str());
}

// A file older than 16.0.0's, beside a small mapping table: a blank source,
// V5 read as V6, and V6 read as U1, V7 or both by the statuses of the
// toUnicode column's code points.
TEST(IdnaTestFile, ReadsAnOlderFileInTheCurrentNumbering) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "idna_test_file_older";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "IdnaMappingTable.txt")
      << "0000..002C    ; disallowed_STD3_valid  # controls..comma\n"
         "002D..002E    ; valid                  # hyphen, full stop\n"
         "005F          ; disallowed_STD3_valid  # low line\n"
         "0061..007A    ; valid                  # a..z\n"
         "00A0          ; disallowed_STD3_mapped ; 0020 # no-break space\n"
         "0300          ; valid                  # grave\n"
         "2488          ; disallowed             # digit one full stop\n";
  std::ofstream(folder / "IdnaTestV2.txt")
      << "# IdnaTestV2.txt\n"
         "# Version: 15.1.0\n"
         "#\n"
         "; ; [X4_2]; ; [A4_2]; ;  #\n"
         "\\u0300a; ; [V5]; ; ; ;\n"
         "a_b; ; [V6]; ; ; ;\n"
         "a\\u00A0b.c; ; [V6]; ; ; ;\n"
         "xn--ab-xyz\\uFF0Ec; a\\u00A0b.c; [V6]; ; ; ;\n"
         "a\\u2488; ; [V6]; ; ; ;\n"
         "\\u0300_\\u2488\\u3002c; ; [V5, V6]; ; [V5, V6, A4_2]; ;\n";
  std::vector<IdnaTestLine> lines;
  std::string error;
  ASSERT_TRUE(ravelin_test::read_idna_test_file((folder / "IdnaTestV2.txt").string(), lines, error))
      << error;
  using Codes = std::vector<std::string>;
  const Codes expected[] = {{"X4_2"},      {"V6"}, {"U1"},       {"U1"},
                            {"V7"},        {"V7"}, {"V6", "V7", "U1"}};
  ASSERT_EQ(lines.size(), std::size(expected));
  EXPECT_EQ(lines[0].source, "");
  EXPECT_EQ(lines[0].to_ascii_n_status, Codes{"A4_2"});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].to_unicode_status, expected[i]) << lines[i].line_number;
  }
  EXPECT_EQ(lines[6].to_ascii_n_status, (Codes{"V6", "V7", "U1", "A4_2"}));
  std::filesystem::remove_all(folder);
}

}  // namespace
