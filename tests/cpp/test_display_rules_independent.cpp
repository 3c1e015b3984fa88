// The safe display's rules, read again from the help page of
// host_to_unicode() ("Safe display") and applied by this file alone to
// generated hosts: the character properties come from the published data
// files (support/unicode_data_files.hpp), never from the library's tables,
// and each rule is written here as the help page states it. The library's
// display_rule must be the first rule this reading finds, its display form
// must keep exactly the labels this reading keeps, and every rule must
// fire on the generated hosts of every version.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "support/sizing.hpp"
#include "support/text.hpp"
#include "support/unicode_data_files.hpp"
#include "support/versions.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;
using ravelin_test::CodePoints;
using ravelin_test::ScriptNames;
using ravelin_test::UnicodeDataFiles;

namespace {

// ------------------------------------------------------------ hand lists
// Each as the help page gives it.

// What a reader takes for punctuation that parses a host or URL: the
// prototypes that make a code point such punctuation (unless it is a letter
// of an alphabet, a digit or a spacing mark, which readers of its script
// read as such), and the code points that read so though confusables.txt
// gives them no such prototype.
const std::set<std::uint32_t> punctuation_prototypes = {
    '-', '.', '/', '\\', ':', '\'', ',', '=', '?', '@', '#', '_', '~', ';', '"', '&', '%', '+',
    '!', 0x00B7};
const std::set<std::string> punctuation_read_as_itself = {"Lu", "Ll", "Lt", "Lo", "Nd", "Mc"};
const std::set<std::uint32_t> punctuation_without_prototype = {0x00B7, 0x058A, 0x0337, 0x0338};

// Katakana and ideographs that read as '/', '\', '-' or '|'.
const std::set<std::uint32_t> stroke_like = {0x30CE, 0x4E3F, 0x4E36, 0x4E40,
                                             0x4E41, 0x4E00, 0x4E28};

// Letters that read as a digit though confusables.txt gives them none.
const std::set<std::uint32_t> digit_without_prototype = {0x0437, 0x0577, 0x10D9};

// The letters of one country code, and where they are at home.
const std::map<std::uint32_t, std::set<std::string>> country_letters = {
    {0x00FE, {"is", "fo"}}, {0x00F0, {"is", "fo"}}, {0x0259, {"az"}}};

// The script of the top-level labels whose users type it.
const std::map<std::string, std::string> top_level_script = {
    {"ru", "Cyrillic"},  {"by", "Cyrillic"},  {"bg", "Cyrillic"},  {"kz", "Cyrillic"},
    {"mk", "Cyrillic"},  {"mn", "Cyrillic"},  {"rs", "Cyrillic"},  {"ua", "Cyrillic"},
    {"рф", "Cyrillic"},  {"бел", "Cyrillic"}, {"бг", "Cyrillic"},  {"қаз", "Cyrillic"},
    {"мкд", "Cyrillic"}, {"мон", "Cyrillic"}, {"срб", "Cyrillic"}, {"укр", "Cyrillic"},
    {"gr", "Greek"},     {"ελ", "Greek"},     {"am", "Armenian"},  {"հայ", "Armenian"},
    {"ge", "Georgian"},  {"გე", "Georgian"}};

// UAX #31's Recommended scripts, whose pairs with Latin (but Cyrillic's and
// Greek's) are Moderately Restrictive.
const std::set<std::string> recommended_scripts = {
    "Arabic",  "Armenian", "Bengali",   "Bopomofo", "Devanagari", "Ethiopic", "Georgian",
    "Gujarati", "Gurmukhi", "Han",      "Hangul",   "Hebrew",     "Hiragana", "Kannada",
    "Katakana", "Khmer",    "Lao",      "Malayalam", "Myanmar",   "Oriya",    "Sinhala",
    "Tamil",   "Telugu",   "Thaana",    "Thai",     "Tibetan"};

const std::vector<std::string> rule_order = {
    "identifier_status",     "restriction_level", "mixed_numbers", "nonspacing_marks",
    "whole_script_confusable", "mark_script",     "dot_above",     "country_letter",
    "lookalike_punctuation", "cjk_pattern",       "digit_lookalike", "ascii_lookalike"};

// ------------------------------------------------------------ the rules

bool is_ascii_letter(std::uint32_t cp) { return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z'; }
bool is_ascii_digit(std::uint32_t cp) { return cp >= '0' && cp <= '9'; }

// std::nullopt stands for every script.
using Scripts = std::optional<ScriptNames>;

Scripts intersect(const Scripts& a, const ScriptNames& b) {
  if (!a) return b;
  ScriptNames out;
  std::set_intersection(a->begin(), a->end(), b.begin(), b.end(),
                        std::inserter(out, out.begin()));
  return out;
}

bool holds_any(const ScriptNames& set, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (set.count(name) != 0) return true;
  }
  return false;
}

class Rules {
 public:
  explicit Rules(const UnicodeDataFiles& data) : data_(data) {}

  // The first rule the label breaks under the top-level label tld, or "".
  std::string first_rule(const CodePoints& label, const std::string& tld, bool high) const {
    if (std::all_of(label.begin(), label.end(), [](std::uint32_t cp) { return cp < 0x80; })) {
      return "";
    }
    for (const std::uint32_t cp : label) {
      if (cp >= 0x80 && !data_.allowed(cp)) return "identifier_status";
    }
    Scripts resolved;
    Scripts latinless;
    for (const std::uint32_t cp : label) {
      const Scripts set = augmented_scripts(cp);
      if (!set) continue;
      resolved = intersect(resolved, *set);
      if (set->count("Latin") == 0) latinless = intersect(latinless, *set);
    }
    if (!restriction_holds(resolved, latinless, high)) return "restriction_level";
    if (mixed_numbers(label)) return "mixed_numbers";
    const CodePoints nfd = data_.nfd(label);
    if (marks_broken(nfd)) return "nonspacing_marks";
    const bool at_home = typed_under(resolved, tld);
    const bool one_other_script = resolved && !resolved->empty() && resolved->count("Latin") == 0;
    const bool reads_as_ascii = skeleton_is_ascii_word(label);
    if (one_other_script && !at_home && reads_as_ascii) return "whole_script_confusable";
    if (mark_from_other_script(label)) return "mark_script";
    if (dot_above(nfd)) return "dot_above";
    if (letter_of_other_country(label, tld)) return "country_letter";
    if (lookalike_punctuation(label, tld)) return "lookalike_punctuation";
    if (cjk_pattern(label)) return "cjk_pattern";
    if (digit_lookalike(label)) return "digit_lookalike";
    if (reads_as_ascii && !at_home && !has_home_country_letter(label, tld) &&
        !holds_ligature(label)) {
      return "ascii_lookalike";
    }
    return "";
  }

  // Script_Extensions with the pseudo-scripts of UTS #39's resolved sets
  // added; nullopt for Common and Inherited, which go with every script.
  Scripts augmented_scripts(std::uint32_t cp) const {
    if (is_ascii_letter(cp)) return ScriptNames{"Latin"};
    ScriptNames set = data_.script_extensions(cp);
    if (holds_any(set, {"Common", "Inherited"})) return std::nullopt;
    if (set.count("Han") != 0) set.insert({"Han_with_Bopomofo", "Japanese", "Korean"});
    if (holds_any(set, {"Hiragana", "Katakana"})) set.insert("Japanese");
    if (set.count("Hangul") != 0) set.insert("Korean");
    if (set.count("Bopomofo") != 0) set.insert("Han_with_Bopomofo");
    return set;
  }

  // The skeleton holds only ASCII letters, digits and '-'.
  bool skeleton_is_ascii_word(const CodePoints& label) const {
    for (const std::uint32_t cp : data_.skeleton(label)) {
      if (!(is_ascii_letter(cp) || is_ascii_digit(cp) || cp == '-')) return false;
    }
    return true;
  }

 private:
  // Whether the users of the top-level label type a label of these
  // scripts: it is the code of a country whose main script is among them,
  // or it is written in one of them.
  bool typed_under(const Scripts& resolved, const std::string& tld) const {
    if (!resolved) return false;
    const auto home = top_level_script.find(tld);
    if (home != top_level_script.end()) return resolved->count(home->second) != 0;
    const CodePoints top = ravelin::utf8_to_codepoints(tld);
    if (std::all_of(top.begin(), top.end(), [](std::uint32_t cp) { return cp < 0x80; })) {
      return false;
    }
    Scripts written;
    for (const std::uint32_t cp : top) {
      const Scripts set = augmented_scripts(cp);
      if (set) written = intersect(written, *set);
    }
    return written && !intersect(written, *resolved)->empty();
  }

  // Whether a non-ASCII code point, or a piece of its decomposition, has a
  // prototype of more than one code point: a ligature such as æ ("ae").
  bool holds_ligature(const CodePoints& label) const {
    for (const std::uint32_t cp : label) {
      if (cp < 0x80) continue;
      for (const std::uint32_t piece : data_.nfd({cp})) {
        const CodePoints* prototype = data_.prototype(piece);
        if (prototype != nullptr && prototype->size() > 1) return true;
      }
    }
    return false;
  }

  static bool restriction_holds(const Scripts& resolved, const Scripts& latinless, bool high) {
    if (!resolved || !resolved->empty()) return true;
    if (!latinless) return true;
    if (holds_any(*latinless, {"Han_with_Bopomofo", "Japanese", "Korean"})) return true;
    if (high) return false;
    for (const std::string& script : *latinless) {
      if (recommended_scripts.count(script) != 0 && script != "Cyrillic" && script != "Greek") {
        return true;
      }
    }
    return false;
  }

  bool mixed_numbers(const CodePoints& label) const {
    std::set<std::uint32_t> zeros;
    for (const std::uint32_t cp : label) {
      const int value = data_.digit_value(cp);
      if (value >= 0) zeros.insert(cp - static_cast<std::uint32_t>(value));
    }
    return zeros.size() > 1;
  }

  bool marks_broken(const CodePoints& nfd) const {
    std::size_t run = 0;
    for (std::size_t i = 0; i < nfd.size(); ++i) {
      if (!data_.is_nonspacing_mark(nfd[i])) {
        run = 0;
        continue;
      }
      if (run != 0 && nfd[i - 1] == nfd[i]) return true;
      if (++run > 4) return true;
    }
    return false;
  }

  // The code point a nonspacing mark at i sits on: the nearest one before
  // it that is no nonspacing mark.
  std::optional<std::uint32_t> base_of(const CodePoints& text, std::size_t i) const {
    while (i != 0) {
      --i;
      if (!data_.is_nonspacing_mark(text[i])) return text[i];
    }
    return std::nullopt;
  }

  ScriptNames plain_scripts(std::uint32_t cp) const {
    return is_ascii_letter(cp) ? ScriptNames{"Latin"} : data_.script_extensions(cp);
  }

  bool mark_from_other_script(const CodePoints& label) const {
    for (std::size_t i = 0; i < label.size(); ++i) {
      if (!data_.is_nonspacing_mark(label[i])) continue;
      const ScriptNames& mark = data_.script_extensions(label[i]);
      if (holds_any(mark, {"Common", "Inherited"})) continue;
      const std::optional<std::uint32_t> base = base_of(label, i);
      if (!base) continue;
      const ScriptNames on = plain_scripts(*base);
      if (intersect(mark, on)->empty()) return true;
    }
    return false;
  }

  bool dot_above(const CodePoints& nfd) const {
    for (std::size_t i = 0; i < nfd.size(); ++i) {
      if (!data_.is_nonspacing_mark(nfd[i])) continue;
      const std::optional<std::uint32_t> base = base_of(nfd, i);
      if (!base) continue;
      if (*base == 0x0131 || *base == 0x0237) return true;
      if (nfd[i] == 0x0307 && (*base == 'i' || *base == 'j' || *base == 'l')) return true;
    }
    return false;
  }

  static bool letter_of_other_country(const CodePoints& label, const std::string& tld) {
    for (const std::uint32_t cp : label) {
      const auto home = country_letters.find(cp);
      if (home != country_letters.end() && home->second.count(tld) == 0) return true;
    }
    return false;
  }

  static bool has_home_country_letter(const CodePoints& label, const std::string& tld) {
    for (const std::uint32_t cp : label) {
      const auto home = country_letters.find(cp);
      if (home != country_letters.end() && home->second.count(tld) != 0) return true;
    }
    return false;
  }

  bool reads_as_punctuation(std::uint32_t cp) const {
    if (cp < 0x80 || (cp >= 0x30FB && cp <= 0x30FE) || stroke_like.count(cp) != 0) return false;
    if (punctuation_without_prototype.count(cp) != 0) return true;
    const CodePoints* prototype = data_.prototype(cp);
    return prototype != nullptr && prototype->size() == 1 &&
           punctuation_prototypes.count((*prototype)[0]) != 0 &&
           punctuation_read_as_itself.count(data_.general_category(cp)) == 0;
  }

  bool lookalike_punctuation(const CodePoints& label, const std::string& tld) const {
    for (std::size_t i = 0; i < label.size(); ++i) {
      if (!reads_as_punctuation(label[i])) continue;
      const bool catalan = label[i] == 0x00B7 && tld == "cat" && i != 0 &&
                           i + 1 < label.size() && label[i - 1] == 'l' && label[i + 1] == 'l';
      if (!catalan) return true;
    }
    return false;
  }

  bool is_kana(std::uint32_t cp) const {
    return cp != 0x30FB && cp != 0x30FC &&
           holds_any(data_.script_extensions(cp), {"Hiragana", "Katakana"});
  }

  // An ASCII letter or digit, a decimal digit of any system, or a code
  // point of a script (not Common or Inherited) that is none of Han, kana,
  // Hangul and Bopomofo.
  bool is_non_cjk_letter_or_digit(std::uint32_t cp) const {
    if (is_ascii_letter(cp) || is_ascii_digit(cp) || data_.digit_value(cp) >= 0) return true;
    if (cp < 0x80) return false;
    const ScriptNames& set = data_.script_extensions(cp);
    return !holds_any(set, {"Common", "Inherited", "Han", "Hiragana", "Katakana", "Hangul",
                            "Bopomofo"});
  }

  bool cjk_pattern(const CodePoints& label) const {
    for (std::size_t i = 0; i < label.size(); ++i) {
      const std::uint32_t cp = label[i];
      const bool has_before = i != 0;
      const bool has_after = i + 1 < label.size();
      if (cp == 0x30FB || cp == 0x30FC) {
        if (!(has_before && is_kana(label[i - 1])) && !(has_after && is_kana(label[i + 1]))) {
          return true;
        }
      } else if (cp == 0x30FD || cp == 0x30FE) {
        if (!has_before || data_.script_extensions(label[i - 1]).count("Katakana") == 0) {
          return true;
        }
      } else if (stroke_like.count(cp) != 0) {
        if ((has_before && is_non_cjk_letter_or_digit(label[i - 1])) ||
            (has_after && is_non_cjk_letter_or_digit(label[i + 1]))) {
          return true;
        }
      }
    }
    return false;
  }

  bool reads_as_digit(std::uint32_t cp) const {
    if (cp < 0x80 || data_.digit_value(cp) >= 0) return false;
    if (digit_without_prototype.count(cp) != 0) return true;
    const CodePoints* prototype = data_.prototype(cp);
    return prototype != nullptr && prototype->size() == 1 && is_ascii_digit((*prototype)[0]);
  }

  bool digit_lookalike(const CodePoints& label) const {
    for (std::size_t i = 0; i < label.size(); ++i) {
      if (!reads_as_digit(label[i])) continue;
      if ((i != 0 && data_.digit_value(label[i - 1]) >= 0) ||
          (i + 1 < label.size() && data_.digit_value(label[i + 1]) >= 0)) {
        return true;
      }
    }
    return false;
  }

  const UnicodeDataFiles& data_;
};

// ------------------------------------------------------------ hosts

std::vector<std::string> split_labels(const std::string& host) {
  std::vector<std::string> labels(1);
  for (const char c : host) {
    if (c == '.') {
      labels.emplace_back();
    } else {
      labels.back().push_back(c);
    }
  }
  return labels;
}

std::string join_labels(const std::vector<std::string>& labels) {
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) out += (i == 0 ? "" : ".") + labels[i];
  return out;
}

// The last label that is not empty, ASCII letters in lower case.
std::string top_level_label(const std::vector<std::string>& labels) {
  for (auto label = labels.rbegin(); label != labels.rend(); ++label) {
    if (label->empty()) continue;
    std::string tld = *label;
    for (char& c : tld) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tld;
  }
  return "";
}

// Pools of code points that make the generated labels reach every rule,
// drawn from the data files of the version.
struct Pools {
  using Pool = std::vector<std::uint32_t>;
  std::map<std::string, Pool> letters;   // Allowed letters of one script, non-ASCII
  std::map<std::string, Pool> ascii_like;  // Allowed, their prototype ASCII letters or digits
  Pool punctuation;                        // read as URL punctuation
  Pool digit_like;                         // read as a digit
  std::map<std::string, Pool> allowed_digit_like;  // those of them that are Allowed, by script
  Pool digits;                             // Allowed decimal digits beyond ASCII
  Pool marks;                              // Allowed nonspacing marks
  Pool inherited_marks;                    // those of them that go with every script
  Pool restricted;                         // letters whose Identifier_Status is Restricted
  Pool specials = {0x0307, 0x0300, 0x0301, 0x0131, 0x0237, 'i',    'j',    'l',    0x00FE,
                   0x00F0, 0x0259, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0x3099, 0x309A, 0x064E,
                   0x05B4, 0x00B7, 0x058A, 0x2010, 0x30CE, 0x4E3F, 0x4E36, 0x4E00, 0x10D9,
                   0x0577, 0x0585, 0x0261, 0x00E6, 0x0153, 0x0437};

  Pools(const UnicodeDataFiles& data, const Rules& rules) {
    const std::set<std::string> scripts = {
        "Latin", "Cyrillic", "Greek",    "Armenian", "Georgian", "Hiragana", "Katakana", "Han",
        "Hangul", "Devanagari", "Gujarati", "Arabic", "Hebrew",  "Thai",     "Bopomofo", "Gurmukhi"};
    for (std::uint32_t cp = 0x80; cp < 0x110000; ++cp) {
      const std::string category = data.general_category(cp);
      const bool allowed = data.allowed(cp);
      const std::string& script = data.script(cp);
      if (category[0] == 'L' && allowed && scripts.count(script) != 0) {
        letters[script].push_back(cp);
      }
      if (category[0] == 'L' && !allowed && script != "Common" && script != "Unknown" &&
          cp < 0x20000) {
        restricted.push_back(cp);
      }
      if (category == "Nd" && allowed) digits.push_back(cp);
      if (category == "Mn" && allowed) {
        marks.push_back(cp);
        if (data.script(cp) == "Inherited") inherited_marks.push_back(cp);
      }
      const CodePoints* prototype = data.prototype(cp);
      if (prototype == nullptr) continue;
      if (prototype->size() == 1 && punctuation_prototypes.count((*prototype)[0]) != 0) {
        punctuation.push_back(cp);
      }
      if (prototype->size() == 1 && is_ascii_digit((*prototype)[0]) && data.digit_value(cp) < 0) {
        digit_like.push_back(cp);
      }
      if (allowed && rules.skeleton_is_ascii_word({cp})) ascii_like[script].push_back(cp);
    }
    punctuation.insert(punctuation.end(), punctuation_without_prototype.begin(),
                       punctuation_without_prototype.end());
    digit_like.insert(digit_like.end(), digit_without_prototype.begin(),
                      digit_without_prototype.end());
    for (const std::uint32_t cp : digit_like) {
      if (data.allowed(cp)) allowed_digit_like[data.script(cp)].push_back(cp);
    }
  }
};

const std::vector<std::string> top_level_labels = {
    "com", "de", "jp",  "ru",  "рф",    "is",     "fo",     "az",     "cat",  "gr",
    "ελ",  "am", "հայ", "ge",  "გე",    "kr",     "ua",     "bg",     "укр",  "cn",
    "in",  "no", "org", "рус", "москва", "테스트", "テスト", "中国", "ایران"};

class HostMaker {
 public:
  HostMaker(const Pools& pools, std::uint32_t seed) : pools_(pools), random_(seed) {}

  std::string host() {
    std::string host = ravelin::codepoints_to_utf8(label());
    if (chance(5)) host = ravelin::codepoints_to_utf8(label()) + "." + host;
    return host + "." + pick(top_level_labels);
  }

 private:
  bool chance(int in) { return std::uniform_int_distribution<int>(0, in - 1)(random_) == 0; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }
  template <class T>
  const T& pick(const std::map<std::string, T>& from) {
    auto it = from.begin();
    std::advance(it, between(0, static_cast<int>(from.size()) - 1));
    return it->second;
  }

  template <class T>
  const typename std::map<std::string, T>::value_type& pick_entry(
      const std::map<std::string, T>& from) {
    auto it = from.begin();
    std::advance(it, between(0, static_cast<int>(from.size()) - 1));
    return *it;
  }

  std::uint32_t ascii_letter() { return static_cast<std::uint32_t>('a' + between(0, 25)); }
  std::uint32_t ascii_digit() { return static_cast<std::uint32_t>('0' + between(0, 9)); }

  CodePoints word(int length, const std::vector<std::uint32_t>* script) {
    CodePoints out;
    for (int i = 0; i < length; ++i) out.push_back(script ? pick(*script) : ascii_letter());
    return out;
  }

  const std::vector<std::uint32_t>& special_pool() {
    switch (between(0, 8)) {
      case 0: return pick(pools_.ascii_like);
      case 1: return pools_.punctuation;
      case 2: return pools_.digit_like;
      case 3: return pools_.marks;
      case 4: return pools_.restricted;
      case 5: return pools_.digits;
      case 6: return pick(pools_.letters);
      default: return pools_.specials;
    }
  }

  CodePoints label() {
    const int length = between(2, 8);
    CodePoints out;
    switch (between(0, 9)) {
      case 0:  // a word of one script, some of it in lookalikes
        out = word(length, &pick(pools_.letters));
        if (chance(2)) {
          const auto& like = pick(pools_.ascii_like);
          for (auto& cp : out) {
            if (chance(2)) cp = pick(like);
          }
        }
        break;
      case 1:  // letters that all read as ASCII, of one script
        out = word(length, &pick(pools_.ascii_like));
        break;
      case 2:  // an ASCII word with specials in it
      case 3:
        out = word(length, nullptr);
        for (int k = between(1, 2); k > 0; --k) {
          out.insert(out.begin() + between(1, static_cast<int>(out.size())),
                     pick(special_pool()));
        }
        break;
      case 4: {  // a digit beside a letter that reads as one, among letters of its script
        const auto& [script, like] = pick_entry(pools_.allowed_digit_like);
        const auto letters = pools_.letters.find(script);
        out = word(length, chance(3) || letters == pools_.letters.end() ? nullptr
                                                                         : &letters->second);
        const std::uint32_t lookalike =
            chance(4) ? pick(chance(2) ? pools_.specials : pools_.digit_like) : pick(like);
        const std::uint32_t digit = chance(4) ? pick(pools_.digits) : ascii_digit();
        const auto at = out.begin() + between(1, static_cast<int>(out.size()));
        if (chance(2)) {
          out.insert(at, {lookalike, digit});
        } else {
          out.insert(at, {digit, lookalike});
        }
        break;
      }
      case 5: {  // Japanese text with its marks and strokes
        const std::vector<const std::vector<std::uint32_t>*> japanese = {
            &pools_.letters.at("Hiragana"), &pools_.letters.at("Katakana"),
            &pools_.letters.at("Han")};
        for (int i = 0; i < length; ++i) {
          if (chance(3)) {
            out.push_back(pick(pools_.specials));
          } else if (chance(4)) {
            out.push_back(chance(2) ? ascii_letter() : ascii_digit());
          } else {
            out.push_back(pick(*pick(japanese)));
          }
        }
        break;
      }
      case 6: {  // a base with marks on it, one of them perhaps repeated
        out = word(length, chance(2) ? nullptr : &pick(pools_.letters));
        const int at = between(1, static_cast<int>(out.size()));
        CodePoints marks;
        for (int k = between(1, 6); k > 0; --k) {
          const int from = between(0, 3);
          marks.push_back(from < 2    ? pick(pools_.inherited_marks)
                          : from == 2 ? pick(pools_.marks)
                                      : pick(pools_.specials));
        }
        if (chance(2)) marks.push_back(marks.back());
        out.insert(out.begin() + at, marks.begin(), marks.end());
        break;
      }
      case 7:  // digits of two systems, or of one
        out = word(length, chance(2) ? nullptr : &pick(pools_.letters));
        out.insert(out.begin() + between(0, static_cast<int>(out.size())),
                   {ascii_digit(), pick(pools_.digits)});
        break;
      case 8: {  // dots and marks on i, j, l and the dotless letters
        const std::uint32_t bases[] = {'i', 'j', 'l', 0x0131, 0x0237};
        out = word(length, nullptr);
        out.insert(out.begin() + between(0, static_cast<int>(out.size())),
                   {bases[between(0, 4)], chance(2) ? 0x0307 : pick(pools_.inherited_marks)});
        break;
      }
      default:  // Catalan's l·l, or a middle dot elsewhere
        out = word(length, nullptr);
        out.insert(out.begin() + between(1, static_cast<int>(out.size())),
                   {chance(4) ? ascii_letter() : 'l', 0x00B7, chance(4) ? ascii_letter() : 'l'});
        break;
    }
    return out;
  }

  const Pools& pools_;
  std::mt19937 random_;
};

struct Judged {
  std::string rule;
  std::string display;
};

// What the rules above make of a host's two forms under level.
Judged judge(const Rules& rules, const std::string& ascii, const std::string& unicode,
             bool high) {
  const std::vector<std::string> ascii_labels = split_labels(ascii);
  std::vector<std::string> labels = split_labels(unicode);
  const std::string tld = top_level_label(labels);
  Judged judged;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string rule =
        rules.first_rule(ravelin::utf8_to_codepoints(labels[i]), tld, high);
    if (rule.empty()) continue;
    if (judged.rule.empty()) judged.rule = rule;
    labels[i] = ascii_labels.at(i);
  }
  judged.display = join_labels(labels);
  return judged;
}

TEST(DisplayRulesIndependent, EveryRuleAgreesAndFiresOnGeneratedHosts) {
  for (const UnicodeVersion version : ravelin_test::every_unicode_version()) {
    const std::string name = unicode_version_string(version);
    SCOPED_TRACE(name);
    const std::string folder = std::string(RAVELIN_UNICODE_DATA) + "/" + name;
    UnicodeDataFiles data;
    std::string error;
    if (!data.read(folder, error)) GTEST_SKIP() << error;
    const Rules rules(data);
    const Pools pools(data, rules);
    HostMaker maker(pools, 20250 + static_cast<std::uint32_t>(version));

    const NormalizeOptions options{false, false, false, version};
    std::map<std::string, int> fired;
    int judged = 0;
    int disagreements = 0;
    std::map<std::string, int> disagreement_kinds;
    std::string ascii, unicode, library_unicode, display;
    const int hosts = ravelin_test::random_cases(6000);
    for (int n = 0; n < hosts; ++n) {
      const std::string host = maker.host();
      const HostOutcome forms = host_check_into(host.data(), host.size(), options, ascii, unicode);
      if (!forms.ok) continue;
      if (forms.ascii_is_text) ascii = host;
      if (forms.unicode_is_text) unicode = host;
      ++judged;
      for (const DisplayLevel level : {DisplayLevel::moderate, DisplayLevel::high}) {
        const bool high = level == DisplayLevel::high;
        DisplayRule rule = DisplayRule::none;
        const HostOutcome outcome = host_to_display_into(host.data(), host.size(), options,
                                                         library_unicode, display, rule, level);
        ASSERT_TRUE(outcome.ok) << host;
        const std::string shown = outcome.unicode_is_text ? host : display;
        const Judged expected = judge(rules, ascii, unicode, high);
        if (!expected.rule.empty()) ++fired[expected.rule + (high ? " (high)" : "")];
        if (expected.rule == display_rule_name(rule) && expected.display == shown) continue;
        ++disagreement_kinds[expected.rule + " / " + display_rule_name(rule)];
        if (++disagreements <= 20) {
          ADD_FAILURE() << "host " << host << " (" << ravelin_test::hex(
                               ravelin::utf8_to_codepoints(unicode))
                        << ") at level " << (high ? "high" : "moderate") << ": expected rule \""
                        << expected.rule << "\" and display " << expected.display
                        << ", the library gives \"" << display_rule_name(rule) << "\" and "
                        << shown;
        }
      }
    }
    std::string kinds;
    for (const auto& [kind, count] : disagreement_kinds) {
      kinds += "\n  " + kind + ": " + std::to_string(count);
    }
    EXPECT_EQ(disagreements, 0) << "of " << judged
                                << " hosts; expected rule / library's rule:" << kinds;
    // Enough hosts pass the host rules to make the count mean something.
    EXPECT_GE(judged, hosts / 3);
    for (const std::string& rule : rule_order) {
      EXPECT_GE(fired[rule], 1) << rule << " never fired";
    }
    EXPECT_GE(fired["restriction_level (high)"], fired["restriction_level"]);
    std::string counts;
    for (const auto& [rule, count] : fired) counts += " " + rule + "=" + std::to_string(count);
    RecordProperty("rules_" + name, counts);
  }
}

}  // namespace
