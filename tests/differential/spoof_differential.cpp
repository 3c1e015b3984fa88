// The differential against ICU's spoof checker: this library's skeletons and
// safe display beside uspoof_getSkeletonUTF8 and uspoof_check2UTF8 (at the
// Moderately Restrictive level), for every built-in Unicode version.
//
// ICU carries older Unicode data than the tables here (ICU 72: 15.0), so the
// two cannot be expected to agree; what must hold is that every difference
// has a known cause. The data is compared first, code point by code point
// (the skeleton of each code point, Identifier_Status, Script_Extensions,
// Default_Ignorable_Code_Point, the zero of each decimal digit, nonspacing
// marks), and each differing code point is classified by the data file
// whose line gives this library's answer. Then hosts, from the public
// suffix list and from random labels: a host whose skeleton differs must
// hold a code point whose skeleton differs, and a label that one side shows
// and the other keeps in xn-- form must either hold a code point whose data
// differs for the rule that decided, or be a case of a known rule
// difference. Both sides' rules are written out here as models, and every
// label checks that each side answers as its model does, so that a trace
// cannot rest on a misreading of either. A difference with neither cause,
// or a side that departs from its model, is untraced: it is listed first
// and fails the run.
//
// The known rule differences:
// - The skeleton drops Default_Ignorable code points; ICU 72's keeps them.
// - Nonspacing marks: here the same mark twice in a row, or more than four
//   in a row (Mn or Me), after NFD; ICU flags the same Mn twice anywhere in
//   one run of marks, and sets no length.
// - Whole-script confusables: here only under an ASCII last label. ICU 72
//   checks them between two strings only; the label is checked against its
//   own skeleton when that is ASCII letters, digits and '-', under any
//   last label (ICU knows no hosts).
// - Identifier_Status: a new checker allows every code point; it is given
//   Recommended and Inclusion, which USPOOF_CHAR_LIMIT then checks (and its
//   restriction level too, which fails on a code point outside them).
// - Restriction level: ICU's Moderately Restrictive allows Latin with any
//   script but Cyrillic, Greek and Cherokee, this library's only with a
//   Recommended one. Both sides check Identifier_Status first, and every
//   Allowed code point has a Recommended script (or Common or Inherited)
//   among its Script_Extensions, so this could only show where such sets
//   meet in another script alone; no case of it is known, so none is traced.
//
//   spoof_differential UNICODE_DATA PUBLIC_SUFFIX_LIST OUT [RANDOM_HOSTS]
//
// UNICODE_DATA is the folder with one subfolder per version (the data files
// are cited for each difference); without it the run is skipped (exit 77).
// Without the public suffix list its part is skipped. OUT receives the full
// list; a summary with a few examples per class goes to standard output.
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/utf8.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "support/text.hpp"
#include "unicode/tables.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;
using ravelin_test::hex;

namespace {

constexpr std::uint32_t code_point_limit = 0x110000;
constexpr int skipped = 77;

bool is_surrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

std::string utf8_of(std::uint32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

std::string utf8_of(const CodePoints& points) { return codepoints_to_utf8(points); }

bool is_ascii(const std::string& text) { return !has_non_ascii(text); }

// "text (U+0061 U+0062)": the text for a reader, the code points for the
// cases a terminal cannot show.
std::string shown(const std::string& text) {
  return text + " (" + hex(utf8_to_codepoints(text)) + ")";
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ------------------------------------------------------------ script sets

// Script sets in ICU's numbering (UScriptCode); a script ICU does not know
// gets a number of its own above ICU's (script_code). all stands for "every
// script", what a Common or Inherited code point resolves to.
using ScriptBits = std::bitset<512>;
std::map<std::string, int> unknown_script_codes;
std::map<int, std::string> unknown_script_names;

int script_code(const std::string& short_name) {
  const int code = u_getPropertyValueEnum(UCHAR_SCRIPT, short_name.c_str());
  if (code != UCHAR_INVALID_CODE) return code;
  auto it = unknown_script_codes.find(short_name);
  if (it != unknown_script_codes.end()) return it->second;
  const int made = USCRIPT_CODE_LIMIT + static_cast<int>(unknown_script_codes.size());
  unknown_script_codes[short_name] = made;
  unknown_script_names[made] = short_name;
  return made;
}

struct Scripts {
  bool all = false;
  ScriptBits bits;

  bool has(int script) const { return all || bits.test(static_cast<std::size_t>(script)); }
  bool empty() const { return !all && bits.none(); }
  void intersect(const Scripts& other) {
    if (other.all) return;
    if (all) {
      *this = other;
      return;
    }
    bits &= other.bits;
  }
  bool intersects(const Scripts& other) const {
    if (all) return !other.empty();
    if (other.all) return !empty();
    return (bits & other.bits).any();
  }
};

Scripts every_script() {
  Scripts s;
  s.all = true;
  return s;
}

std::string script_names(const Scripts& scripts) {
  if (scripts.all) return "every script";
  std::string out;
  for (std::size_t i = 0; i < scripts.bits.size(); ++i) {
    if (!scripts.bits.test(i)) continue;
    if (!out.empty()) out += ' ';
    out += static_cast<int>(i) < USCRIPT_CODE_LIMIT
               ? uscript_getShortName(static_cast<UScriptCode>(i))
               : unknown_script_names[static_cast<int>(i)];
  }
  return out.empty() ? "none" : out;
}

// The augmented script set of one code point's Script_Extensions: Han,
// Hiragana, Katakana, Hangul and Bopomofo add the writing systems they are
// part of, and Common or Inherited stand for every script.
Scripts augmented(Scripts s) {
  if (s.has(USCRIPT_COMMON) || s.has(USCRIPT_INHERITED)) return every_script();
  if (s.has(USCRIPT_HAN)) {
    s.bits.set(USCRIPT_HAN_WITH_BOPOMOFO);
    s.bits.set(USCRIPT_JAPANESE);
    s.bits.set(USCRIPT_KOREAN);
  }
  if (s.has(USCRIPT_HIRAGANA) || s.has(USCRIPT_KATAKANA)) s.bits.set(USCRIPT_JAPANESE);
  if (s.has(USCRIPT_HANGUL)) s.bits.set(USCRIPT_KOREAN);
  if (s.has(USCRIPT_BOPOMOFO)) s.bits.set(USCRIPT_HAN_WITH_BOPOMOFO);
  return s;
}

// ICU's numbers for the scripts that tables.hpp numbers first (Script).
const int named_script_codes[] = {
    USCRIPT_COMMON,    USCRIPT_INHERITED, USCRIPT_LATIN,      USCRIPT_GREEK,
    USCRIPT_CYRILLIC,  USCRIPT_HAN,       USCRIPT_HIRAGANA,   USCRIPT_KATAKANA,
    USCRIPT_HANGUL,    USCRIPT_BOPOMOFO,  USCRIPT_ARABIC,     USCRIPT_ARMENIAN,
    USCRIPT_BENGALI,   USCRIPT_DEVANAGARI, USCRIPT_ETHIOPIC,  USCRIPT_GEORGIAN,
    USCRIPT_GUJARATI,  USCRIPT_GURMUKHI,  USCRIPT_HEBREW,     USCRIPT_KANNADA,
    USCRIPT_KHMER,     USCRIPT_LAO,       USCRIPT_MALAYALAM,  USCRIPT_MYANMAR,
    USCRIPT_ORIYA,     USCRIPT_SINHALA,   USCRIPT_TAMIL,      USCRIPT_TELUGU,
    USCRIPT_THAANA,    USCRIPT_THAI,      USCRIPT_TIBETAN,    USCRIPT_HAN_WITH_BOPOMOFO,
    USCRIPT_JAPANESE,  USCRIPT_KOREAN,
};
constexpr std::size_t named_script_count = sizeof named_script_codes / sizeof named_script_codes[0];

// ------------------------------------------------------------------ ICU

struct Icu {
  USpoofChecker* display = nullptr;     // the checks set against the display rules
  USpoofChecker* confusable = nullptr;  // skeletons and uspoof_areConfusable
  USet* allowed = nullptr;              // Recommended and Inclusion: Identifier_Status Allowed
  const UNormalizer2* nfd = nullptr;
  std::int32_t default_allowed = 0;     // the size of a new checker's allowed set
  std::int32_t default_level = 0;
};

Icu peer;

void check_icu(UErrorCode error, const char* what) {
  if (U_FAILURE(error)) {
    std::fprintf(stderr, "%s: %s\n", what, u_errorName(error));
    std::exit(2);
  }
}

void open_icu() {
  UErrorCode error = U_ZERO_ERROR;
  USpoofChecker* fresh = uspoof_open(&error);
  check_icu(error, "uspoof_open");
  peer.default_allowed = uset_size(uspoof_getAllowedChars(fresh, &error));
  peer.default_level = static_cast<std::int32_t>(uspoof_getRestrictionLevel(fresh));
  uspoof_close(fresh);

  peer.allowed = uset_cloneAsThawed(uspoof_getRecommendedSet(&error));
  uset_addAll(peer.allowed, uspoof_getInclusionSet(&error));
  uset_freeze(peer.allowed);
  check_icu(error, "the allowed set");

  // A checker's allowed set is every code point unless it is given one, so
  // on its own it would check no Identifier_Status: it gets Allowed, and
  // USPOOF_CHAR_LIMIT tells that failure apart from the restriction level.
  peer.display = uspoof_open(&error);
  uspoof_setRestrictionLevel(peer.display, USPOOF_MODERATELY_RESTRICTIVE);
  uspoof_setChecks(peer.display,
                   USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE |
                       USPOOF_CHAR_LIMIT,
                   &error);
  uspoof_setAllowedChars(peer.display, peer.allowed, &error);
  check_icu(error, "the display checker");

  peer.confusable = uspoof_open(&error);
  uspoof_setChecks(peer.confusable, USPOOF_CONFUSABLE, &error);
  check_icu(error, "the confusable checker");
  peer.nfd = unorm2_getNFDInstance(&error);
  check_icu(error, "unorm2_getNFDInstance");
}

void close_icu() {
  uspoof_close(peer.display);
  uspoof_close(peer.confusable);
  uset_close(peer.allowed);
  u_cleanup();
}

std::string icu_skeleton(const std::string& text) {
  std::string out(text.size() * 4 + 16, '\0');
  UErrorCode error = U_ZERO_ERROR;
  std::int32_t length = uspoof_getSkeletonUTF8(peer.confusable, 0, text.data(),
                                               static_cast<std::int32_t>(text.size()), &out[0],
                                               static_cast<std::int32_t>(out.size()), &error);
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(length), '\0');
    error = U_ZERO_ERROR;
    length = uspoof_getSkeletonUTF8(peer.confusable, 0, text.data(),
                                    static_cast<std::int32_t>(text.size()), &out[0],
                                    static_cast<std::int32_t>(out.size()), &error);
  }
  check_icu(error, "uspoof_getSkeletonUTF8");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

CodePoints icu_nfd(const CodePoints& points) {
  std::vector<UChar> in;
  for (const std::uint32_t cp : points) {
    if (cp >= 0x10000) {
      in.push_back(static_cast<UChar>(0xD7C0 + (cp >> 10)));
      in.push_back(static_cast<UChar>(0xDC00 | (cp & 0x3FF)));
    } else {
      in.push_back(static_cast<UChar>(cp));
    }
  }
  std::vector<UChar> out(in.size() * 4 + 8);
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t length =
      unorm2_normalize(peer.nfd, in.data(), static_cast<std::int32_t>(in.size()), out.data(),
                       static_cast<std::int32_t>(out.size()), &error);
  check_icu(error, "unorm2_normalize");
  CodePoints result;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(out.data(), i, length, c);
    result.push_back(static_cast<std::uint32_t>(c));
  }
  return result;
}

// ICU knows a code point when it is assigned in its data (ICU 72: 15.0).
bool icu_knows(std::uint32_t cp) {
  return u_charType(static_cast<UChar32>(cp)) != U_UNASSIGNED ||
         u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_NONCHARACTER_CODE_POINT);
}

bool icu_allowed(std::uint32_t cp) { return uset_contains(peer.allowed, static_cast<UChar32>(cp)); }

Scripts icu_scripts(std::uint32_t cp) {
  UScriptCode codes[256];
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t n = uscript_getScriptExtensions(static_cast<UChar32>(cp), codes, 256, &error);
  check_icu(error, "uscript_getScriptExtensions");
  Scripts s;
  for (std::int32_t i = 0; i < n; ++i) s.bits.set(static_cast<std::size_t>(codes[i]));
  return s;
}

bool icu_default_ignorable(std::uint32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// The zero of the decimal system a digit belongs to; -1 for no digit.
long icu_zero(std::uint32_t cp) {
  if (u_charType(static_cast<UChar32>(cp)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return static_cast<long>(cp) - u_charDigitValue(static_cast<UChar32>(cp));
}

bool icu_nonspacing(std::uint32_t cp) {
  const auto type = u_charType(static_cast<UChar32>(cp));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool icu_nonspacing_mn(std::uint32_t cp) {
  return u_charType(static_cast<UChar32>(cp)) == U_NON_SPACING_MARK;
}

// uspoof_check2UTF8's answer, restricted to the four checks set.
std::int32_t icu_checks(const std::string& label) {
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t flags = uspoof_check2UTF8(peer.display, label.data(),
                                               static_cast<std::int32_t>(label.size()), nullptr,
                                               &error);
  check_icu(error, "uspoof_check2UTF8");
  return flags & USPOOF_ALL_CHECKS;
}

bool skeleton_is_ldh(const std::string& skeleton) {
  if (skeleton.empty()) return false;
  for (const char c : skeleton) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-';
    if (!ok) return false;
  }
  return true;
}

// ICU 72 checks whole-script confusables only between two strings: a label
// is whole-script confusable with ASCII when its skeleton is ASCII letters,
// digits and hyphens and uspoof_areConfusable sets the whole-script bit for
// the label and that skeleton.
bool icu_whole_script_ascii(const std::string& label) {
  const std::string skeleton = icu_skeleton(label);
  if (!skeleton_is_ldh(skeleton)) return false;
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t result = uspoof_areConfusableUTF8(
      peer.confusable, label.data(), static_cast<std::int32_t>(label.size()), skeleton.data(),
      static_cast<std::int32_t>(skeleton.size()), &error);
  check_icu(error, "uspoof_areConfusableUTF8");
  return (result & USPOOF_WHOLE_SCRIPT_CONFUSABLE) != 0;
}

// ------------------------------------------------------------ our tables

struct OurTables {
  UnicodeVersion version;
  const char* name;
  SecurityRecord (*security)(std::uint32_t) noexcept;
  const ScriptSet& (*script_set)(std::uint16_t) noexcept;
  // ICU's number for each bit of ScriptSet.
  std::vector<int> codes;
};

std::vector<OurTables> our_versions() {
  std::vector<OurTables> list;
#define RAVELIN_OUR_TABLES(NS, ID, TEXT) \
  list.push_back(OurTables{UnicodeVersion::ID, TEXT, &NS::security, &NS::script_set, {}});
  RAVELIN_UNICODE_VERSIONS(RAVELIN_OUR_TABLES)
#undef RAVELIN_OUR_TABLES
  return list;
}

// The bit numbers of ScriptSet: the named scripts first, then every other
// script of PropertyValueAliases.txt in order of short name, as the table
// generator numbers them.
bool read_script_codes(const std::string& data, OurTables& tables) {
  std::ifstream in(data + "/" + tables.name + "/PropertyValueAliases.txt");
  if (!in) return false;
  std::set<std::string> named;
  for (std::size_t i = 0; i < named_script_count; ++i) {
    named.insert(uscript_getShortName(static_cast<UScriptCode>(named_script_codes[i])));
  }
  std::vector<std::string> others;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = split(line.substr(0, line.find('#')), ';');
    if (fields.size() < 3 || trim(fields[0]) != "sc") continue;
    const std::string short_name = trim(fields[1]);
    if (named.count(short_name) == 0) others.push_back(short_name);
  }
  std::sort(others.begin(), others.end());
  tables.codes.assign(named_script_codes, named_script_codes + named_script_count);
  for (const std::string& name : others) tables.codes.push_back(script_code(name));
  return true;
}

Scripts our_scripts(const OurTables& tables, std::uint32_t cp) {
  const ScriptSet& set = tables.script_set(tables.security(cp).script_set);
  Scripts s;
  for (std::size_t bit = 0; bit < 256; ++bit) {
    if (!set.has(static_cast<unsigned>(bit))) continue;
    const int code = bit < tables.codes.size() ? tables.codes[bit]
                                               : script_code("bit " + std::to_string(bit));
    s.bits.set(static_cast<std::size_t>(code));
  }
  return s;
}

bool our_allowed(const OurTables& tables, std::uint32_t cp) {
  return (tables.security(cp).flags & SecurityFlag::allowed) != 0;
}
bool our_nonspacing(const OurTables& tables, std::uint32_t cp) {
  return (tables.security(cp).flags & SecurityFlag::nonspacing_mark) != 0;
}
bool our_default_ignorable(const OurTables& tables, std::uint32_t cp) {
  return (tables.security(cp).flags & SecurityFlag::default_ignorable) != 0;
}
long our_zero(const OurTables& tables, std::uint32_t cp) {
  const std::uint8_t digit = tables.security(cp).digit;
  return digit == 0 ? -1 : static_cast<long>(cp) - (digit - 1);
}

std::string our_skeleton(const OurTables& tables, const std::string& text) {
  std::string out;
  if (!text_skeleton(text.data(), text.size(), tables.version, out)) {
    std::fprintf(stderr, "text_skeleton refused version %s\n", tables.name);
    std::exit(2);
  }
  return out;
}

// ------------------------------------------------------------- the files

// The line of a data file that gives a code point its value: files of
// "XXXX ; ..." and "XXXX..YYYY ; ..." lines.
class DataFile {
 public:
  DataFile() = default;
  explicit DataFile(const std::string& path) : name_(path.substr(path.rfind('/') + 1)) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const std::string head = trim(line.substr(0, line.find(';')));
      const std::size_t dots = head.find("..");
      char* end = nullptr;
      const unsigned long first = std::strtoul(head.c_str(), &end, 16);
      if (end == head.c_str()) continue;
      const unsigned long last =
          dots == std::string::npos ? first : std::strtoul(head.c_str() + dots + 2, nullptr, 16);
      std::string text = line.substr(0, line.find('#'));
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
      ranges_.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last),
                         text});
    }
    std::sort(ranges_.begin(), ranges_.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
  }

  // The line, or "" when no line names cp.
  std::string line(std::uint32_t cp) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), cp,
                               [](std::uint32_t c, const Range& r) { return c < r.first; });
    if (it == ranges_.begin()) return "";
    --it;
    return cp <= it->last ? it->text : "";
  }

  std::string cite(std::uint32_t cp) const {
    const std::string found = line(cp);
    return found.empty() ? name_ + ": no line" : name_ + ": \"" + found + "\"";
  }

 private:
  struct Range {
    std::uint32_t first, last;
    std::string text;
  };
  std::string name_;
  std::vector<Range> ranges_;
};

struct VersionFiles {
  DataFile confusables, identifier_status, script_extensions, scripts, core_properties,
      unicode_data;
};

// ----------------------------------------------------- findings and classes

// What a differing code point's data is read by: a host or label difference
// is traced to a code point only through the property its rule reads.
enum Property : unsigned {
  prototype = 1,
  identifier = 2,
  scripts = 4,
  ignorable = 8,
  digit = 16,
  mark = 32,
};

struct PointDifference {
  std::uint32_t cp = 0;
  unsigned properties = 0;
  std::string cls;            // the class it is counted in; "" when untraced
  std::string prototype_cls;  // the class of its skeleton's difference; "" when untraced
  std::string what;           // what differs, and the lines of the data files
  std::string detail() const { return hex(cp) + what; }
};

struct Report {
  struct Class {
    long count = 0;  // cases: code points, hosts or labels
    std::vector<std::string> lines;
  };
  std::map<std::string, Class> classes;
  std::vector<std::string> untraced;
  std::map<std::string, long> counts;  // what was compared

  void add(const std::string& cls, const std::string& line, long count = 1) {
    classes[cls].count += count;
    classes[cls].lines.push_back(line);
  }
  void fail(const std::string& line) { untraced.push_back(line); }
};

// ------------------------------------------------- code point by code point

// ICU's data is its own reading of an older version's files, so a class
// names the file whose line differs from ICU's answer, not when it changed.
const char* const class_new = "data: assigned since ICU's Unicode version (ICU does not know it)";
const char* const class_proto_added =
    "data: confusables.txt gives a prototype where ICU's data has none";
const char* const class_proto_removed =
    "data: confusables.txt gives no prototype where ICU's data has one";
const char* const class_proto_changed =
    "data: confusables.txt gives another prototype than ICU's data";
const char* const class_proto_decomposition =
    "data: the skeleton differs through a code point of its decomposition";
const char* const class_ignorable_skeleton =
    "rule: Default_Ignorable code points leave the skeleton (ICU 72's skeleton keeps them)";
const char* const class_identifier =
    "data: IdentifierStatus.txt differs from ICU's Recommended and Inclusion sets";
const char* const class_scripts = "data: ScriptExtensions.txt differs from ICU's Script_Extensions";
const char* const class_ignorable = "data: Default_Ignorable_Code_Point differs from ICU's";
const char* const class_digit = "data: UnicodeData.txt's decimal digits differ from ICU's";
const char* const class_mark =
    "data: UnicodeData.txt's nonspacing marks (Mn, Me) differ from ICU's general category";

std::map<std::uint32_t, PointDifference> compare_points(const OurTables& tables,
                                                        const VersionFiles& files,
                                                        Report& report) {
  std::map<std::uint32_t, PointDifference> found;
  // A code point with a decomposition is traced through its parts, once
  // every code point has been compared.
  std::vector<std::uint32_t> decomposing;
  for (std::uint32_t cp = 0; cp < code_point_limit; ++cp) {
    if (is_surrogate(cp)) continue;
    const std::string text = utf8_of(cp);
    std::string ours = our_skeleton(tables, text);
    std::string theirs = icu_skeleton(text);
    const bool knows = icu_knows(cp);
    std::vector<std::string> what;
    unsigned properties = 0;
    std::string cls, prototype_cls;

    if (ours != theirs) {
      properties |= prototype;
      what.push_back("skeleton ours " + hex(utf8_to_codepoints(ours)) + ", ICU " +
                     hex(utf8_to_codepoints(theirs)) + "; " + files.confusables.cite(cp));
      const bool decomposes = icu_nfd({cp}) != CodePoints{cp} ||
                              (tables.security(cp).flags & SecurityFlag::decomposes) != 0;
      if (!knows) {
        prototype_cls = class_new;
      } else if (decomposes) {
        decomposing.push_back(cp);
      } else if (ours.empty() && our_default_ignorable(tables, cp)) {
        prototype_cls = class_ignorable_skeleton;
      } else {
        const bool listed = !files.confusables.line(cp).empty();
        if (listed && ours != text && theirs == text) {
          prototype_cls = class_proto_added;
        } else if (!listed && ours == text && theirs != text) {
          prototype_cls = class_proto_removed;
        } else if (listed && ours != text && theirs != text) {
          prototype_cls = class_proto_changed;
        }
        // Otherwise the skeleton is not what confusables.txt says: untraced.
      }
      cls = prototype_cls;
    }
    // The first property that differs names the class, unless the skeleton
    // differs: an untraced skeleton must stay untraced.
    if (our_allowed(tables, cp) != icu_allowed(cp)) {
      properties |= identifier;
      what.push_back(std::string("Identifier_Status Allowed: ours ") +
                     (our_allowed(tables, cp) ? "yes" : "no") + ", ICU " +
                     (icu_allowed(cp) ? "yes" : "no") + "; " +
                     files.identifier_status.cite(cp));
      if (properties == identifier) cls = knows ? class_identifier : class_new;
    }
    const Scripts our_set = our_scripts(tables, cp);
    const Scripts icu_set = icu_scripts(cp);
    if (our_set.bits != icu_set.bits) {
      properties |= scripts;
      what.push_back("Script_Extensions: ours " + script_names(our_set) + ", ICU " +
                     script_names(icu_set) + "; " + files.script_extensions.cite(cp) + "; " +
                     files.scripts.cite(cp));
      if (properties == scripts) cls = knows ? class_scripts : class_new;
    }
    if (our_default_ignorable(tables, cp) != icu_default_ignorable(cp)) {
      properties |= ignorable;
      what.push_back(std::string("Default_Ignorable: ours ") +
                     (our_default_ignorable(tables, cp) ? "yes" : "no") + "; " +
                     files.core_properties.cite(cp));
      if (properties == ignorable) cls = knows ? class_ignorable : class_new;
    }
    if (our_zero(tables, cp) != icu_zero(cp)) {
      properties |= digit;
      what.push_back("decimal digit zero: ours " + std::to_string(our_zero(tables, cp)) +
                     ", ICU " + std::to_string(icu_zero(cp)) + "; " +
                     files.unicode_data.cite(cp));
      if (properties == digit) cls = knows ? class_digit : class_new;
    }
    if (our_nonspacing(tables, cp) != icu_nonspacing(cp)) {
      properties |= mark;
      what.push_back(std::string("nonspacing mark: ours ") +
                     (our_nonspacing(tables, cp) ? "yes" : "no") + "; " +
                     files.unicode_data.cite(cp));
      if (properties == mark) cls = knows ? class_mark : class_new;
    }
    if (properties == 0) continue;
    PointDifference& d = found[cp];
    d.cp = cp;
    d.properties = properties;
    d.cls = cls;
    d.prototype_cls = prototype_cls;
    for (const std::string& w : what) d.what += "; " + w;
  }

  // A code point with a decomposition whose skeleton differs must owe it to
  // one of its parts.
  for (const std::uint32_t cp : decomposing) {
    PointDifference& d = found[cp];
    for (const std::uint32_t part : icu_nfd({cp})) {
      auto it = found.find(part);
      if (part != cp && it != found.end() && (it->second.properties & prototype) &&
          !it->second.prototype_cls.empty()) {
        d.cls = d.prototype_cls = class_proto_decomposition;
        d.what += "; through " + hex(part);
        break;
      }
    }
  }

  // Listed in ranges of consecutive code points that differ alike, as the
  // data files' lines are.
  for (auto it = found.begin(); it != found.end();) {
    const PointDifference& d = it->second;
    auto end = std::next(it);
    std::uint32_t last = d.cp;
    while (end != found.end() && end->first == last + 1 && end->second.cls == d.cls &&
           end->second.what == d.what) {
      last = end->first;
      ++end;
    }
    const long count = static_cast<long>(last - d.cp) + 1;
    const std::string where =
        count == 1 ? hex(d.cp) : hex(d.cp) + ".." + hex(last) + " (" + std::to_string(count) + ")";
    if (d.cls.empty()) {
      report.fail("code point " + where + d.what);
    } else {
      report.add("code point, " + d.cls, where + d.what, count);
    }
    it = end;
  }
  report.counts["code points compared"] = code_point_limit - 0x800;
  return found;
}

// The class of a code point's difference in the properties of mask: what a
// host or label difference traced to it is counted under.
std::string class_for(const PointDifference& d, unsigned mask) {
  if (d.cls == class_new) return class_new;
  const unsigned both = d.properties & mask;
  if (both & prototype) return d.prototype_cls;
  if (both & identifier) return class_identifier;
  if (both & scripts) return class_scripts;
  if (both & digit) return class_digit;
  if (both & mark) return class_mark;
  if (both & ignorable) return class_ignorable;
  return "";
}

// ------------------------------------------------------ the rules as models

// The five rules of UTS #39, and the lookalike rules that browsers add to
// them as one (ICU has none of those; tests/cpp/test_security.cpp holds
// them to a reference of their own).
enum Rule {
  identifier_rule = 0, restriction_rule, numbers_rule, marks_rule, whole_script_rule,
  browser_rule
};
constexpr int rule_count = 6;
const char* const rule_names[rule_count] = {"identifier_status", "restriction_level",
                                            "mixed_numbers", "nonspacing_marks",
                                            "whole_script_confusable", "browser rules"};
// The data each rule reads, for tracing a difference to a code point.
const unsigned rule_properties[rule_count] = {identifier, scripts, digit, mark | ignorable,
                                              prototype | scripts | ignorable,
                                              prototype | scripts | mark | digit};

struct Verdicts {
  bool broken[rule_count] = {};
  bool kept() const {
    for (const bool b : broken) {
      if (b) return true;
    }
    return false;
  }
  int first() const {
    for (int r = 0; r < rule_count; ++r) {
      if (broken[r]) return r;
    }
    return -1;
  }
};

bool covered(const std::vector<Scripts>& sets, std::initializer_list<int> cover) {
  Scripts s;
  for (const int script : cover) s.bits.set(static_cast<std::size_t>(script));
  for (const Scripts& set : sets) {
    if (!set.intersects(s)) return false;
  }
  return true;
}

// The main script of the country whose code the top-level label is.
bool country_script(const std::string& top, int& script) {
  static const std::map<std::string, int> countries = {
      {"ru", USCRIPT_CYRILLIC}, {"by", USCRIPT_CYRILLIC}, {"bg", USCRIPT_CYRILLIC},
      {"kz", USCRIPT_CYRILLIC}, {"mk", USCRIPT_CYRILLIC}, {"mn", USCRIPT_CYRILLIC},
      {"rs", USCRIPT_CYRILLIC}, {"ua", USCRIPT_CYRILLIC}, {"\u0440\u0444", USCRIPT_CYRILLIC},
      {"\u0431\u0435\u043B", USCRIPT_CYRILLIC}, {"\u0431\u0433", USCRIPT_CYRILLIC},
      {"\u049B\u0430\u0437", USCRIPT_CYRILLIC}, {"\u043C\u043A\u0434", USCRIPT_CYRILLIC},
      {"\u043C\u043E\u043D", USCRIPT_CYRILLIC}, {"\u0441\u0440\u0431", USCRIPT_CYRILLIC},
      {"\u0443\u043A\u0440", USCRIPT_CYRILLIC}, {"gr", USCRIPT_GREEK},
      {"\u03B5\u03BB", USCRIPT_GREEK}, {"am", USCRIPT_ARMENIAN},
      {"\u0570\u0561\u0575", USCRIPT_ARMENIAN}, {"ge", USCRIPT_GEORGIAN},
      {"\u10D2\u10D4", USCRIPT_GEORGIAN}};
  const auto found = countries.find(top);
  if (found == countries.end()) return false;
  script = found->second;
  return true;
}

// Whether the users of the top-level label type a label of the resolved
// scripts: it is the country code of one, or written in one.
bool typed_under(const OurTables& tables, const Scripts& resolved, const std::string& top) {
  if (resolved.empty() || resolved.all) return false;
  int script = 0;
  if (country_script(top, script)) return resolved.has(script);
  if (is_ascii(top)) return false;
  Scripts written = every_script();
  for (const std::uint32_t cp : utf8_to_codepoints(top)) {
    written.intersect(augmented(our_scripts(tables, cp)));
  }
  return !written.empty() && !written.all && resolved.intersects(written);
}

// This library's display rules on one non-ASCII label, with its tables:
// the five of UTS #39 as written, and the browsers' rules as the library
// answers them (browser_kept).
Verdicts our_rules(const OurTables& tables, const CodePoints& label, const std::string& top,
                   bool browser_kept) {
  Verdicts v;
  std::vector<Scripts> sets;
  Scripts resolved = every_script();
  std::set<long> zeros;
  for (const std::uint32_t cp : label) {
    if (cp >= 0x80 && !our_allowed(tables, cp)) v.broken[identifier_rule] = true;
    sets.push_back(augmented(our_scripts(tables, cp)));
    resolved.intersect(sets.back());
    if (our_zero(tables, cp) >= 0) zeros.insert(our_zero(tables, cp));
  }
  if (resolved.empty()) {
    bool allowed = covered(sets, {USCRIPT_LATIN, USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA}) ||
                   covered(sets, {USCRIPT_LATIN, USCRIPT_HAN, USCRIPT_BOPOMOFO}) ||
                   covered(sets, {USCRIPT_LATIN, USCRIPT_HAN, USCRIPT_HANGUL});
    for (std::size_t i = 0; i < 31 && !allowed; ++i) {
      const int other = named_script_codes[i];
      if (other == USCRIPT_COMMON || other == USCRIPT_INHERITED || other == USCRIPT_LATIN ||
          other == USCRIPT_CYRILLIC || other == USCRIPT_GREEK) {
        continue;
      }
      allowed = covered(sets, {USCRIPT_LATIN, other});
    }
    v.broken[restriction_rule] = !allowed;
  }
  v.broken[numbers_rule] = zeros.size() > 1;

  const CodePoints decomposed = icu_nfd(label);
  std::size_t run = 0;
  for (std::size_t i = 0; i < decomposed.size(); ++i) {
    if (!our_nonspacing(tables, decomposed[i])) {
      run = 0;
      continue;
    }
    if (++run > 4 || (run > 1 && decomposed[i] == decomposed[i - 1])) {
      v.broken[marks_rule] = true;
    }
  }

  if (!resolved.empty() && !resolved.has(USCRIPT_LATIN) && !typed_under(tables, resolved, top)) {
    v.broken[whole_script_rule] = skeleton_is_ldh(our_skeleton(tables, utf8_of(label)));
  }
  v.broken[browser_rule] = browser_kept;
  return v;
}

Scripts icu_resolved(const CodePoints& points, int without) {
  Scripts resolved = every_script();
  for (const std::uint32_t cp : points) {
    const Scripts s = augmented(icu_scripts(cp));
    if (without < 0 || !s.has(without)) resolved.intersect(s);
  }
  return resolved;
}

// ICU 72's checks on one label, with its data, as its spoof checker makes
// them: the restriction level without the allowed-set step (which is the
// identifier check here), and the whole-script check as
// icu_whole_script_ascii makes it. Whether ICU's answers match this model is
// checked on every label, so the model cannot drift from what it explains.
Verdicts icu_rules(const CodePoints& label) {
  Verdicts v;
  std::set<long> zeros;
  bool ascii = true;
  for (const std::uint32_t cp : label) {
    if (!icu_allowed(cp)) v.broken[identifier_rule] = true;
    if (icu_zero(cp) >= 0) zeros.insert(icu_zero(cp));
    ascii &= cp < 0x80;
  }
  if (!ascii && icu_resolved(label, -1).empty()) {
    const Scripts no_latin = icu_resolved(label, USCRIPT_LATIN);
    const bool highly = no_latin.has(USCRIPT_HAN_WITH_BOPOMOFO) ||
                        no_latin.has(USCRIPT_JAPANESE) || no_latin.has(USCRIPT_KOREAN);
    const bool moderately = !no_latin.empty() && !no_latin.has(USCRIPT_CYRILLIC) &&
                            !no_latin.has(USCRIPT_GREEK) && !no_latin.has(USCRIPT_CHEROKEE);
    v.broken[restriction_rule] = !highly && !moderately;
  }
  v.broken[numbers_rule] = zeros.size() > 1;

  // The same nonspacing mark twice in one run of them, after NFD.
  std::set<std::uint32_t> seen;
  for (const std::uint32_t cp : icu_nfd(label)) {
    if (!icu_nonspacing_mn(cp)) {
      seen.clear();
      continue;
    }
    if (!seen.insert(cp).second) v.broken[marks_rule] = true;
  }

  const std::string text = utf8_of(label);
  const std::string skeleton = icu_skeleton(text);
  if (skeleton_is_ldh(skeleton) && icu_skeleton(skeleton) == skeleton) {
    const Scripts mine = icu_resolved(label, -1);
    const Scripts other = icu_resolved(utf8_to_codepoints(skeleton), -1);
    v.broken[whole_script_rule] = !mine.empty() && !other.empty() && !mine.intersects(other);
  }
  return v;
}

// ------------------------------------------------------ known rule differences

// Where the two sides' rules differ by design. Each is a test on the label
// that, when it holds, makes the rule answer differently on the two sides
// whatever the data says; a rule that answers differently without one must
// be traced through the data.
const char* const class_marks_run =
    "rule: nonspacing marks: more than four in a row (ICU sets no limit)";
const char* const class_marks_enclosing =
    "rule: nonspacing marks: the same enclosing mark (Me) twice (ICU's check reads Mn only)";
const char* const class_marks_apart =
    "rule: nonspacing marks: the same mark twice in one run, not in a row (ICU flags it "
    "anywhere in the run)";
const char* const class_whole_script_host =
    "rule: whole-script confusable: ours stands under a top-level label whose users type the "
    "label's script (ICU has no host: it flags the label under any)";
const char* const class_browser_rules =
    "rule: the lookalike rules browsers add to UTS #39 (ICU has none)";

std::string rule_difference(int rule, const OurTables& tables, const CodePoints& label,
                            bool ours_broken, const std::string& top) {
  if (rule == marks_rule) {
    const CodePoints nfd = icu_nfd(label);
    if (ours_broken) {
      std::size_t run = 0;
      for (std::size_t i = 0; i < nfd.size(); ++i) {
        run = our_nonspacing(tables, nfd[i]) ? run + 1 : 0;
        if (run > 4) return class_marks_run;
        if (run > 1 && nfd[i] == nfd[i - 1] &&
            u_charType(static_cast<UChar32>(nfd[i])) == U_ENCLOSING_MARK) {
          return class_marks_enclosing;
        }
      }
      return "";
    }
    for (std::size_t i = 0; i < nfd.size(); ++i) {
      for (std::size_t j = i + 1; j < nfd.size() && icu_nonspacing_mn(nfd[i]) &&
                                  icu_nonspacing_mn(nfd[j]);
           ++j) {
        if (j > i + 1 && nfd[j] == nfd[i]) return class_marks_apart;
      }
    }
    return "";
  }
  if (rule == whole_script_rule && !ours_broken) {
    Scripts resolved = every_script();
    for (const std::uint32_t cp : label) resolved.intersect(augmented(our_scripts(tables, cp)));
    if (typed_under(tables, resolved, top)) return class_whole_script_host;
  }
  if (rule == browser_rule && ours_broken) return class_browser_rules;
  return "";
}

// ------------------------------------------------------------- the hosts

struct HostRun {
  const OurTables& tables;
  const std::map<std::uint32_t, PointDifference>& points;
  Report& report;
  NormalizeOptions options;
  std::set<std::string> labels_seen;  // label and the last label
  std::string unicode, skeleton, display, scratch;
};

// The first code point of text whose data differs in a property of mask.
const PointDifference* differing_point(const HostRun& run, const CodePoints& text,
                                       unsigned mask) {
  for (const std::uint32_t cp : text) {
    auto it = run.points.find(cp);
    if (it != run.points.end() && (it->second.properties & mask)) return &it->second;
  }
  return nullptr;
}

std::string verdict_text(const Verdicts& v) {
  std::string out;
  for (int r = 0; r < rule_count; ++r) {
    if (!v.broken[r]) continue;
    if (!out.empty()) out += ',';
    out += rule_names[r];
  }
  return out.empty() ? "shown" : "kept (" + out + ")";
}

std::string shown_label(const std::string& label, const std::string& last_label,
                        const std::string& source) {
  return "[" + source + "] " + shown(label) + " under ." + last_label;
}

// One non-ASCII label of a host's Unicode form, which the host's display
// form keeps in xn-- form or not (host_kept).
void compare_label(HostRun& run, const std::string& label, const std::string& last_label,
                   bool is_last, bool host_kept, const std::string& source) {
  // Ours: the rule that keeps this label, from the label alone under the
  // host's last label (safe_display names the first kept label's rule).
  const std::string probe = is_last ? label : label + "." + last_label;
  bool all_shown = false;
  const DisplayRule rule =
      safe_display(probe.data(), probe.size(), run.tables.version, run.scratch, all_shown);
  const bool ours_kept = !all_shown && run.scratch.compare(0, 4, "xn--") == 0;
  const bool browser_kept = ours_kept && rule >= DisplayRule::mark_script;
  const int ours_first =
      !ours_kept ? -1 : browser_kept ? browser_rule : static_cast<int>(rule) - 1;
  if (ours_kept != host_kept) {
    run.report.fail(shown_label(label, last_label, source) + ": the host's display form " +
                    (host_kept ? "keeps" : "shows") + " it, the label alone under the same last "
                    "label is " + (ours_kept ? "kept" : "shown"));
    return;
  }
  if (!run.labels_seen.insert(label + "|" + last_label).second) return;
  ++run.report.counts["labels compared (" + source + ")"];
  const CodePoints points = utf8_to_codepoints(label);

  const std::int32_t flags = icu_checks(label);
  Verdicts icu;
  icu.broken[identifier_rule] = (flags & USPOOF_CHAR_LIMIT) != 0;
  icu.broken[restriction_rule] = (flags & USPOOF_RESTRICTION_LEVEL) != 0;
  icu.broken[numbers_rule] = (flags & USPOOF_MIXED_NUMBERS) != 0;
  icu.broken[marks_rule] = (flags & USPOOF_INVISIBLE) != 0;
  icu.broken[whole_script_rule] = icu_whole_script_ascii(label);

  const std::string where = shown_label(label, last_label, source);
  const Verdicts ours_model = our_rules(run.tables, points, last_label, browser_kept);
  const Verdicts icu_model = icu_rules(points);
  if (ours_model.first() != ours_first) {
    run.report.fail(where + ": ours " + (ours_kept ? display_rule_name(rule) : "shown") +
                    ", but the rules as written give " + verdict_text(ours_model));
    return;
  }
  // ICU's restriction level also fails a code point outside the allowed set.
  Verdicts icu_expected = icu_model;
  icu_expected.broken[restriction_rule] |= icu_model.broken[identifier_rule];
  for (int r = 0; r < rule_count; ++r) {
    if (icu_expected.broken[r] != icu.broken[r]) {
      run.report.fail(where + ": ICU " + verdict_text(icu) + ", but its rules as modelled give " +
                      verdict_text(icu_expected));
      return;
    }
  }
  if (ours_kept == icu.kept()) return;

  const std::string line = where + ": ours " + verdict_text(ours_model) + ", ICU " +
                           verdict_text(icu_model);
  for (int r = 0; r < rule_count; ++r) {
    if (ours_model.broken[r] == icu_model.broken[r]) continue;
    const std::string cls =
        rule_difference(r, run.tables, points, ours_model.broken[r], last_label);
    if (!cls.empty()) {
      run.report.add("label display, " + cls, line);
      return;
    }
    const PointDifference* d = differing_point(run, points, rule_properties[r]);
    if (d != nullptr && !class_for(*d, rule_properties[r]).empty()) {
      run.report.add("label display, " + class_for(*d, rule_properties[r]),
                     line + "; " + d->detail());
      return;
    }
  }
  run.report.fail(line);
}

void compare_host(HostRun& run, const std::string& input, const std::string& source) {
  Report& report = run.report;
  ++report.counts["hosts (" + source + ")"];
  const HostOutcome to_unicode =
      host_to_unicode_into(input.data(), input.size(), run.options, run.unicode);
  if (!to_unicode.ok) {
    ++report.counts["hosts rejected by ToUnicode, not compared (" + source + ")"];
    return;
  }
  const std::string unicode = to_unicode.unicode_is_text ? input : run.unicode;
  const CodePoints points = utf8_to_codepoints(unicode);
  const std::string where = "[" + source + "] " + shown(input);

  // The skeleton: host_skeleton_into against text_skeleton of the Unicode
  // form (the same answer, by two ways), then against ICU's.
  const HostOutcome skeleton_outcome =
      host_skeleton_into(input.data(), input.size(), run.options, run.scratch, run.skeleton);
  const std::string ours = !skeleton_outcome.ok               ? "<rejected>"
                           : skeleton_outcome.unicode_is_text ? input
                                                              : run.skeleton;
  if (ours != our_skeleton(run.tables, unicode)) {
    report.fail(where + ": host_skeleton_into gives " + shown(ours) +
                ", text_skeleton of its Unicode form " + shown(our_skeleton(run.tables, unicode)));
  } else {
    const std::string theirs = icu_skeleton(unicode);
    if (ours != theirs) {
      const std::string line = where + ": skeleton ours " + shown(ours) + ", ICU " + shown(theirs);
      const PointDifference* d = differing_point(run, points, prototype | ignorable);
      if (d != nullptr && !class_for(*d, prototype | ignorable).empty()) {
        report.add("host skeleton, " + class_for(*d, prototype | ignorable),
                   line + "; " + d->detail());
      } else {
        report.fail(line);
      }
    }
  }

  // The display form: host_to_display_into against safe_display of the
  // Unicode form, then label by label against ICU.
  DisplayRule rule = DisplayRule::none;
  const HostOutcome display_outcome = host_to_display_into(
      input.data(), input.size(), run.options, run.scratch, run.display, rule);
  const std::string display = !display_outcome.ok               ? "<rejected>"
                              : display_outcome.unicode_is_text ? input
                                                                : run.display;
  bool shown_whole = false;
  std::string expected;
  const DisplayRule expected_rule =
      safe_display(unicode.data(), unicode.size(), run.tables.version, expected, shown_whole);
  if (shown_whole) expected = unicode;
  if (display != expected || rule != expected_rule) {
    report.fail(where + ": host_to_display_into gives " + shown(display) + " (" +
                display_rule_name(rule) + "), safe_display of its Unicode form " +
                shown(expected) + " (" + display_rule_name(expected_rule) + ")");
    return;
  }
  const std::vector<std::string> labels = split(unicode, '.');
  const std::vector<std::string> displayed = split(display, '.');
  if (labels.size() != displayed.size()) {
    report.fail(where + ": the display form " + shown(display) + " has another number of labels");
    return;
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (is_ascii(labels[i])) {
      if (displayed[i] != labels[i]) report.fail(where + ": an ASCII label is not shown as is");
      continue;
    }
    compare_label(run, labels[i], labels.back(), i + 1 == labels.size(),
                  displayed[i] != labels[i], source);
  }
}

// ------------------------------------------------------------- the inputs

// The rules of the public suffix list that hold non-ASCII text, without
// their wildcard and exception marks.
std::vector<std::string> read_public_suffixes(const std::string& path) {
  std::vector<std::string> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    line = trim(line.substr(0, line.find_first_of(" \t\r")));
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    if (line[0] == '!') line.erase(0, 1);
    if (line.compare(0, 2, "*.") == 0) line.erase(0, 2);
    if (!is_ascii(line)) entries.push_back(line);
  }
  return entries;
}

struct Pool {
  const char* name;
  std::vector<std::uint32_t> points;
};

std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t cp = first; cp <= last; ++cp) out.push_back(cp);
  return out;
}

std::vector<std::uint32_t> join(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Letters of scripts that hosts are written in (and a few that no
// Recommended script holds), digits of several systems, and marks.
const std::vector<Pool>& letter_pools() {
  static const std::vector<Pool> pools = {
      {"latin", join(range('a', 'z'), {0xE9, 0xFC, 0xF1, 0xF8, 0x142, 0xDF, 0x131, 0xE5, 0x10D})},
      {"cyrillic", join(range(0x430, 0x44F), {0x456, 0x458, 0x455, 0x4CF, 0x4BB, 0x501, 0x51D})},
      {"greek", range(0x3B1, 0x3C9)},
      {"armenian", range(0x561, 0x586)},
      {"georgian", range(0x10D0, 0x10FA)},
      {"devanagari", join(range(0x915, 0x939), {0x93E, 0x93F, 0x940, 0x947, 0x94B, 0x94D})},
      {"thai", join(range(0xE01, 0xE2E), {0xE31, 0xE34, 0xE35, 0xE48, 0xE49})},
      {"han", join(range(0x4E00, 0x4E60), {0x3005})},
      {"hiragana", join(range(0x3041, 0x3096), {0x30FC})},
      {"katakana", join(range(0x30A1, 0x30FA), {0x30FC})},
      {"hangul", range(0xAC00, 0xAC60)},
      {"bopomofo", range(0x3105, 0x312F)},
      {"ethiopic", range(0x1200, 0x1248)},
      {"khmer", range(0x1780, 0x17A2)},
      {"tamil", join(range(0xB95, 0xB9A), {0xBA4, 0xBA8, 0xBAA, 0xBAE, 0xBAF, 0xBB0, 0xBB2, 0xBCD})},
      {"cherokee", range(0x13A0, 0x13F4)},
      {"runic", range(0x16A0, 0x16EA)},
      {"hebrew", range(0x5D0, 0x5EA)},
      {"arabic", range(0x627, 0x64A)},
  };
  return pools;
}

const std::vector<std::vector<std::uint32_t>>& digit_systems() {
  static const std::vector<std::vector<std::uint32_t>> systems = {
      range('0', '9'),       range(0x660, 0x669), range(0x6F0, 0x6F9), range(0x966, 0x96F),
      range(0x9E6, 0x9EF),   range(0xE50, 0xE59), range(0x1040, 0x1049),
  };
  return systems;
}

const std::vector<std::uint32_t> marks = {0x300, 0x301, 0x302, 0x303, 0x304, 0x306, 0x307,
                                          0x308, 0x30A, 0x30C, 0x323, 0x327, 0x331, 0x20DD,
                                          0x20DE, 0x488};

// Homoglyphs of ASCII letters, for labels made to look like brands.
const std::map<char, std::vector<std::uint32_t>>& homoglyphs() {
  static const std::map<char, std::vector<std::uint32_t>> table = {
      {'a', {0x430, 0x3B1}}, {'c', {0x441, 0x3F2}}, {'d', {0x501}},         {'e', {0x435}},
      {'h', {0x4BB, 0x570}}, {'i', {0x456, 0x3B9}}, {'j', {0x458}},         {'k', {0x3BA}},
      {'l', {0x4CF, '1'}},   {'n', {0x578}},        {'o', {0x43E, 0x3BF, 0x585, '0', 0x966}},
      {'p', {0x440, 0x3C1}}, {'q', {0x51B, 0x566}}, {'s', {0x455}},         {'u', {0x57D, 0x3C5}},
      {'v', {0x3BD}},        {'w', {0x51D}},        {'x', {0x445}},         {'y', {0x443, 0x3B3}},
  };
  return table;
}

const char* const brands[] = {"apple",  "paypal", "google", "amazon", "microsoft", "facebook",
                              "ebay",   "yahoo",  "netflix", "login", "secure",    "bank",
                              "office", "icloud", "coinbase", "whatsapp"};
const char* const ascii_tlds[] = {"com", "net", "org", "de", "ru", "io"};
const char* const native_tlds[] = {"рф", "ελ", "中国", "日本", "한국", "ไทย", "հայ", "გე", "भारत"};

// The code points whose data differs, per class, that a label may hold as
// they stand (ToUnicode keeps them): random labels take some, so that every
// class of data difference meets the host rules.
std::vector<std::vector<std::uint32_t>> differing_pools(
    const std::map<std::uint32_t, PointDifference>& points, UnicodeVersion version) {
  std::map<std::string, std::vector<std::uint32_t>> by_class;
  const NormalizeOptions options{false, false, false, version};
  std::string unicode;
  for (const auto& entry : points) {
    const std::string text = utf8_of(entry.first);
    const HostOutcome outcome = host_to_unicode_into(text.data(), text.size(), options, unicode);
    if (outcome.ok && (outcome.unicode_is_text || unicode == text)) {
      by_class[entry.second.cls].push_back(entry.first);
    }
  }
  std::vector<std::vector<std::uint32_t>> pools;
  for (auto& entry : by_class) pools.push_back(std::move(entry.second));
  return pools;
}

// Random hosts from a fixed seed; the generator's numbers are taken modulo,
// so the list is the same on every platform.
std::vector<std::string> random_hosts(std::size_t count, std::uint32_t seed,
                                      const std::vector<std::vector<std::uint32_t>>& differing) {
  std::mt19937 rng(seed);
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto chance = [&rng](unsigned percent) { return rng() % 100 < percent; };
  const auto& pools = letter_pools();
  std::vector<std::string> hosts;
  while (hosts.size() < count) {
    CodePoints label;
    if (chance(30)) {
      // A brand with some or all of its letters replaced by lookalikes.
      const std::string brand = brands[pick(sizeof brands / sizeof brands[0])];
      const unsigned percent = chance(50) ? 100 : 40;
      for (const char c : brand) {
        auto it = homoglyphs().find(c);
        if (it != homoglyphs().end() && chance(percent)) {
          label.push_back(it->second[pick(it->second.size())]);
        } else {
          label.push_back(static_cast<unsigned char>(c));
        }
      }
    } else {
      const std::size_t script_count = chance(50) ? 1 : 2 + pick(2);
      std::vector<const Pool*> chosen;
      for (std::size_t i = 0; i < script_count; ++i) chosen.push_back(&pools[pick(pools.size())]);
      const std::size_t length = 2 + pick(9);
      for (std::size_t i = 0; i < length; ++i) {
        const Pool& pool = *chosen[pick(chosen.size())];
        label.push_back(pool.points[pick(pool.points.size())]);
        // A joiner after a virama, where ContextJ lets it stand.
        if ((label.back() == 0x94D || label.back() == 0xBCD) && chance(40)) {
          label.push_back(chance(50) ? 0x200C : 0x200D);
        }
        if (chance(12)) {
          // One mark, or a run of them, sometimes the same mark again.
          const std::size_t run = chance(60) ? 1 : 2 + pick(5);
          for (std::size_t k = 0; k < run; ++k) {
            label.push_back(k > 0 && chance(30) ? label.back() : marks[pick(marks.size())]);
          }
        }
      }
    }
    if (!differing.empty() && chance(15)) {
      const auto& pool = differing[pick(differing.size())];
      label.insert(label.begin() + static_cast<long>(pick(label.size() + 1)),
                   pool[pick(pool.size())]);
    }
    if (chance(30)) {
      const std::size_t systems = chance(60) ? 1 : 2;
      for (std::size_t s = 0; s < systems; ++s) {
        const auto& digits = digit_systems()[pick(digit_systems().size())];
        const std::size_t n = 1 + pick(3);
        for (std::size_t k = 0; k < n; ++k) {
          label.insert(label.begin() + static_cast<long>(pick(label.size() + 1)),
                       digits[pick(digits.size())]);
        }
      }
    }
    std::string host = utf8_of(label) + ".";
    host += chance(65) ? ascii_tlds[pick(sizeof ascii_tlds / sizeof ascii_tlds[0])]
                       : native_tlds[pick(sizeof native_tlds / sizeof native_tlds[0])];
    hosts.push_back(host);
  }
  return hosts;
}

// ------------------------------------------------------------- the report

std::string clip(const std::string& line, std::size_t width) {
  if (line.size() <= width) return line;
  std::size_t cut = width;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return line.substr(0, cut) + " ...";
}

void print_report(const std::string& title, const Report& report, std::ostream& summary,
                  std::ostream& full) {
  summary << "== " << title << "\n";
  full << "== " << title << "\n";
  for (const auto& count : report.counts) {
    summary << "  " << count.second << " " << count.first << "\n";
    full << "  " << count.second << " " << count.first << "\n";
  }
  summary << "  " << report.untraced.size() << " untraced differences\n";
  full << "\nUNTRACED (" << report.untraced.size() << ")\n";
  for (std::size_t i = 0; i < report.untraced.size(); ++i) {
    full << "  " << report.untraced[i] << "\n";
    if (i < 10) summary << "    UNTRACED " << clip(report.untraced[i], 400) << "\n";
  }
  summary << "  traced differences, per class:\n";
  for (const auto& entry : report.classes) {
    const Report::Class& c = entry.second;
    summary << "  " << c.count << "\t" << entry.first << "\n";
    full << "\n" << entry.first << " (" << c.count << ")\n";
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      full << "  " << c.lines[i] << "\n";
      if (i < 3) summary << "\t    e.g. " << clip(c.lines[i], 220) << "\n";
    }
  }
  summary << "\n";
  full << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: spoof_differential UNICODE_DATA PUBLIC_SUFFIX_LIST OUT [RANDOM_HOSTS]\n");
    return 2;
  }
  const std::string data = argv[1];
  const std::string psl_path = argv[2];
  const std::string out_path = argv[3];
  const std::size_t random_count = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 5000;
  constexpr std::uint32_t seed = 20260117;

  std::vector<OurTables> versions = our_versions();
  open_icu();
  for (OurTables& tables : versions) {
    if (!read_script_codes(data, tables)) {
      std::printf("skipped: no Unicode data for %s under %s\n", tables.name, data.c_str());
      close_icu();
      return skipped;
    }
  }
  const std::vector<std::string> suffixes = read_public_suffixes(psl_path);
  if (suffixes.empty()) {
    std::printf("the public suffix list (%s) is absent: its part is skipped\n", psl_path.c_str());
  }

  UVersionInfo icu_version, icu_unicode;
  u_getVersion(icu_version);
  u_getUnicodeVersion(icu_unicode);
  char icu_text[U_MAX_VERSION_STRING_LENGTH], icu_unicode_text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(icu_version, icu_text);
  u_versionToString(icu_unicode, icu_unicode_text);

  std::ostringstream summary, full;
  summary << "ICU " << icu_text << " (Unicode " << icu_unicode_text << "): a new checker's allowed "
          << "set holds " << peer.default_allowed << " code points and its restriction level is 0x"
          << std::hex << peer.default_level << std::dec
          << "; here it is given Recommended and Inclusion (" << uset_size(peer.allowed)
          << " code points) and Moderately Restrictive.\n\n";
  full << summary.str();
  std::size_t untraced = 0;
  for (const OurTables& tables : versions) {
    const std::string folder = data + "/" + tables.name + "/";
    const VersionFiles files{DataFile(folder + "security/confusables.txt"),
                             DataFile(folder + "security/IdentifierStatus.txt"),
                             DataFile(folder + "ScriptExtensions.txt"),
                             DataFile(folder + "Scripts.txt"),
                             DataFile(folder + "DerivedCoreProperties.txt"),
                             DataFile(folder + "UnicodeData.txt")};
    Report report;
    const auto points = compare_points(tables, files, report);
    HostRun run{tables, points, report, NormalizeOptions{false, false, false, tables.version},
                {}, {}, {}, {}, {}};
    for (const std::string& suffix : suffixes) {
      compare_host(run, suffix, "public suffix list");
      const NormalizeResult ascii = host_normalize_one(suffix, run.options);
      if (ascii.ok && ascii.value != suffix) compare_host(run, ascii.value, "public suffix list");
    }
    for (const std::string& host :
         random_hosts(random_count, seed, differing_pools(points, tables.version))) {
      compare_host(run, host, "random");
    }
    untraced += report.untraced.size();
    print_report(std::string("Unicode ") + tables.name + " against ICU " + icu_text, report,
                 summary, full);
  }
  close_icu();

  std::ofstream out(out_path);
  out << full.str();
  std::cout << summary.str();
  std::cout << "full list: " << out_path << "\n";
  if (untraced != 0) {
    std::cout << untraced << " differences have no known cause\n";
    return 1;
  }
  return 0;
}
