// Skeletons and the safe display form, held to hand-picked hosts from real
// scripts and, on generated hosts, to a reference that reads the rules as
// they are stated: NFD by repeated swaps, coverage by trying every script.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/utf8.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/skeleton.hpp"
#include "support/versions.hpp"
#include "unicode/tables.hpp"
#include "unicode/versions.hpp"

using namespace ravelin;

namespace {

// Each test loops over this list, so an expectation has to hold under every version in it. One
// that differs between versions, such as the palochka skeletons further down, must name its
// version instead.
const std::vector<UnicodeVersion> every_version = ravelin_test::every_unicode_version();

// The three switches are off here, so the tables below exercise the display rules and not the
// optional host checks. RejectsAsToUnicodeDoes turns all three on, and the generated test varies
// the first two.
NormalizeOptions plain_options(UnicodeVersion version) {
  return NormalizeOptions{false, false, false, version};
}

// Starts with one empty label and adds another at each dot, so nothing is dropped: "a.b." gives
// "a", "b" and "", and "" gives one empty label. The tests rely on this to match labels of the
// Unicode and ASCII forms of a host by index.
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

// Exact inverse of split_labels. The dot goes before each label except the first, so empty labels
// survive and a trailing dot comes back.
std::string join_labels(const std::vector<std::string>& labels) {
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) out += (i == 0 ? "" : ".") + labels[i];
  return out;
}

// When ok is false, text is empty and rule is whatever the call left there, so callers look at ok
// first.
struct Shown {
  bool ok;
  std::string text;
  DisplayRule rule;
};

// Through the buffer call with buffers left dirty, as a loop over hosts leaves them.
Shown display_of(const std::string& host, const NormalizeOptions& options,
                 DisplayLevel level = DisplayLevel::moderate) {
  // Being static, these carry the last host's text into the next call. A call that appended to a
  // buffer, or skipped writing one it reports as filled, would return a mix of two hosts and fail
  // the comparison.
  static std::string unicode = "stale unicode";
  static std::string display = "stale display";
  // Starts at a real rule rather than none, so a call that shows a host without setting the rule
  // is caught by the cases that expect none.
  DisplayRule rule = DisplayRule::nonspacing_marks;
  const HostOutcome outcome =
      host_to_display_into(host.data(), host.size(), options, unicode, display, rule, level);
  if (!outcome.ok) return Shown{false, "", rule};
  // With unicode_is_text set, the answer is the input itself. The display buffer is not read then,
  // since it may still hold an earlier host.
  return Shown{true, outcome.unicode_is_text ? host : display, rule};
}

// A rejected host yields "<rejected>", whose angle brackets keep it apart from the skeletons the
// tests expect. Callers that must tell rejection from success pass ok, as the generated test does
// before it compares texts.
std::string host_skeleton_of(const std::string& host, const NormalizeOptions& options,
                             bool* ok = nullptr) {
  static std::string unicode = "stale unicode";
  static std::string skeleton = "stale skeleton";
  const HostOutcome outcome =
      host_skeleton_into(host.data(), host.size(), options, unicode, skeleton);
  if (ok != nullptr) *ok = outcome.ok;
  if (!outcome.ok) return "<rejected>";
  return outcome.unicode_is_text ? host : skeleton;
}

std::string text_skeleton_of(const std::string& text, UnicodeVersion version) {
  // Filled beforehand so that a call which appends instead of replacing gives a visibly wrong
  // skeleton. The expectation below does not stop the test, so after a failed call the caller
  // still compares whatever out holds.
  std::string out = "stale";
  EXPECT_TRUE(text_skeleton(text.data(), text.size(), version, out)) << text;
  return out;
}

// ---------------------------------------------------------------- reference

template <class Tables>
struct Reference {
  using Points = std::vector<std::uint32_t>;
  using Scripts = std::bitset<256>;

  // Appends the full canonical decomposition of cp to out. Each code point of a table entry is
  // decomposed again, so the result is complete even where an entry contains something that
  // decomposes further. Marks are not yet in canonical order; nfd sees to that.
  static void decompose(std::uint32_t cp, Points& out) {
    // Hangul syllables are computed, not looked up. For U+D55C, s is 10588: 10588 / 588 = 18 gives
    // U+1112, the remainder 4 / 28 = 0 gives U+1161, and 10588 % 28 = 4 gives U+11AB.
    if (cp >= 0xAC00 && cp < 0xAC00 + 11172) {
      const std::uint32_t s = cp - 0xAC00;
      out.push_back(0x1100 + s / 588);
      out.push_back(0x1161 + s % 588 / 28);
      // A remainder of 0 means the syllable has no trailing consonant. U+AC00 is therefore two
      // code points, and pushing U+11A7 for it would add one that does not belong.
      if (s % 28 != 0) out.push_back(0x11A7 + s % 28);
      return;
    }
    std::uint32_t length = 0;
    const std::uint32_t* decomposition = Tables::canonical_decomposition(cp, length);
    // No table entry means cp stands for itself, which is what ends the recursion.
    if (decomposition == nullptr) {
      out.push_back(cp);
      return;
    }
    for (std::uint32_t k = 0; k < length; ++k) decompose(decomposition[k], out);
  }

  // Decomposes everything first and then orders the marks by swapping neighbours until a pass
  // changes nothing. This takes quadratic time on long runs of marks, which is fine for the short
  // generated hosts; the megabyte test does not go through the reference.
  static Points nfd(const Points& in) {
    Points out;
    for (const std::uint32_t cp : in) decompose(cp, out);
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (std::size_t i = 1; i < out.size(); ++i) {
        const auto before = Tables::combining_class(out[i - 1]);
        const auto after = Tables::combining_class(out[i]);
        // Class 0 never moves, and nothing moves past it, so marks stay with their base. The
        // strict comparison keeps marks of equal class in their order and lets the loop end. For
        // c, U+0301 (class 230), U+0323 (class 220), 230 > 220 swaps the two marks.
        if (after != 0 && before > after) {
          std::swap(out[i - 1], out[i]);
          swapped = true;
        }
      }
    }
    return out;
  }

  // Works in four steps whose order matters: NFD, removal of default ignorables, replacement by
  // prototypes, NFD again. Decomposing first lets é and e with U+0301 meet the table as the same
  // sequence.
  static Points skeleton(const Points& in) {
    Points replaced;
    for (const std::uint32_t cp : nfd(in)) {
      // Ignorables go before the prototype lookup, so they leave nothing behind: "ab", a soft
      // hyphen and "c" give "abc".
      if (Tables::is_default_ignorable(cp)) continue;
      std::uint32_t length = 0;
      const std::uint32_t* prototype = Tables::confusable_prototype(cp, length);
      if (prototype == nullptr) {
        replaced.push_back(cp);
      } else {
        // A prototype can be longer than what it replaces, as m becoming "rn" shows, so the whole
        // sequence is inserted.
        replaced.insert(replaced.end(), prototype, prototype + length);
      }
    }
    // Prototypes may bring in composed characters or marks that are out of order beside their new
    // neighbours, so the result has to be normalised once more before two skeletons can be
    // compared.
    return nfd(replaced);
  }

  // Script values serve as bit positions, the same numbering the loops over ScriptSet use, so sets
  // built here and sets read from the tables can be combined directly.
  static Scripts bits(std::initializer_list<Script> scripts) {
    Scripts out;
    for (const Script s : scripts) out.set(static_cast<unsigned>(s));
    return out;
  }

  // The augmented Script_Extensions of cp; every is set for Common and Inherited.
  static Scripts augmented(std::uint32_t cp, bool& every) {
    const ScriptSet& set = Tables::script_extensions(cp);
    Scripts out;
    for (unsigned k = 0; k < 256; ++k) {
      if (set.has(k)) out.set(k);
    }
    auto has = [&out](Script s) { return out.test(static_cast<unsigned>(s)); };
    // The caller skips a code point with every set, since it fits any script. Such a code point
    // must not be intersected as it stands: its own bits hold Common or Inherited and would empty
    // the result for an ordinary letter beside it.
    every = has(Script::Common) || has(Script::Inherited);
    // The added values stand for writing systems that mix scripts. Han gains Japanese, and so does
    // Hiragana two lines down, so 例え has Japanese in common and counts as a single script although
    // one letter is Han and the other Hiragana.
    if (has(Script::Han)) {
      out |= bits({Script::Han_with_Bopomofo, Script::Japanese, Script::Korean});
    }
    if (has(Script::Hiragana) || has(Script::Katakana)) out |= bits({Script::Japanese});
    if (has(Script::Hangul)) out |= bits({Script::Korean});
    if (has(Script::Bopomofo)) out |= bits({Script::Han_with_Bopomofo});
    return out;
  }

  // Asks that each code point's set shares some script with cover, not that all share the same
  // one. Latin letters beside katakana pass against a cover holding both, though their
  // intersection is empty. An empty list is covered by anything.
  static bool covered(const std::vector<Scripts>& sets, const Scripts& cover) {
    for (const Scripts& s : sets) {
      if ((s & cover).none()) return false;
    }
    return true;
  }

  // Capitals are included because this is asked of skeletons, where they can appear even for input
  // without them: "0O" has the skeleton "OO".
  static bool is_ascii_word(std::uint32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
           cp == '-';
  }

  // The sets as the table gives them, without the Japanese, Korean and Bopomofo additions of
  // augmented. The mark and kana rules ask about a letter's own scripts, and with the additions a
  // Han letter would share one with a kana mark.
  static Scripts raw_scripts(std::uint32_t cp) {
    const ScriptSet& set = Tables::script_extensions(cp);
    Scripts out;
    for (unsigned k = 0; k < 256; ++k) {
      if (set.has(k)) out.set(k);
    }
    return out;
  }

  // Neighbours beyond the end of a label arrive as none, which is no code point, so that test has
  // to come before the table lookup. A zero result means no digit; even ASCII digits give a
  // non-zero value, 0x30.
  static bool is_digit(std::uint32_t cp) {
    return cp != none && Tables::decimal_digit_zero(cp) != 0;
  }

  // The main script of the country whose code top is, if any.
  static bool country_script(const std::string& top, Script& script) {
    // Keys are compared as exact strings, so top must already be in lower case and in Unicode
    // form. Names such as .рус that are no country code are absent on purpose of the lookup:
    // label_rule judges them by the script they are written in. When nothing matches, script is
    // left alone.
    static const std::vector<std::pair<std::string, Script>> countries = {
        {"ru", Script::Cyrillic}, {"by", Script::Cyrillic}, {"bg", Script::Cyrillic},
        {"kz", Script::Cyrillic}, {"mk", Script::Cyrillic}, {"mn", Script::Cyrillic},
        {"rs", Script::Cyrillic}, {"ua", Script::Cyrillic}, {"\u0440\u0444", Script::Cyrillic},
        {"\u0431\u0435\u043B", Script::Cyrillic}, {"\u0431\u0433", Script::Cyrillic},
        {"\u049B\u0430\u0437", Script::Cyrillic}, {"\u043C\u043A\u0434", Script::Cyrillic},
        {"\u043C\u043E\u043D", Script::Cyrillic}, {"\u0441\u0440\u0431", Script::Cyrillic},
        {"\u0443\u043A\u0440", Script::Cyrillic}, {"gr", Script::Greek},
        {"\u03B5\u03BB", Script::Greek}, {"am", Script::Armenian},
        {"\u0570\u0561\u0575", Script::Armenian}, {"ge", Script::Georgian},
        {"\u10D2\u10D4", Script::Georgian}};
    for (const auto& entry : countries) {
      if (entry.first == top) {
        script = entry.second;
        return true;
      }
    }
    return false;
  }

  // Lies above U+10FFFF, the last code point, so it cannot be mistaken for one in a label. It
  // stands for the missing neighbour at either end.
  static constexpr std::uint32_t none = 0xFFFFFFFF;

  // The rule the label breaks first under the top-level label top (lower case).
  static DisplayRule label_rule(const Points& label, const std::string& top, DisplayLevel level) {
    // A label wholly in ASCII is shown whatever it resembles, so paypa1.com is not kept back. An
    // empty label passes too, as the loop finds nothing against it, which is how the label after a
    // trailing dot gets through. The blocks that follow are in order of precedence: the first one
    // broken is returned.
    bool ascii = true;
    for (const std::uint32_t cp : label) ascii = ascii && cp < 0x80;
    if (ascii) return DisplayRule::none;
    // Runs over the whole label before scripts are looked at, so a restricted code point anywhere
    // outranks a forbidden mix. Cherokee ꮳ beside a Latin a is reported as identifier_status.
    for (const std::uint32_t cp : label) {
      if (cp >= 0x80 && !Tables::identifier_allowed(cp)) return DisplayRule::identifier_status;
    }

    std::vector<Scripts> sets;
    Scripts resolved;
    // Starting with all bits set lets each code point narrow the set. If every code point is
    // Common or Inherited it stays full, and single is then true without naming a script; the
    // later tests of resolved.all() tell that case apart.
    resolved.set();
    for (const std::uint32_t cp : label) {
      bool every = false;
      const Scripts set = augmented(cp, every);
      if (every) continue;
      sets.push_back(set);
      resolved &= set;
    }
    const bool single = resolved.any();
    // A single script always passes. Otherwise the label must fit one of three mixes: Latin with
    // Japanese, with Han and Bopomofo, or with Han and Hangul. In sonyストア the intersection of
    // Latin and katakana is empty, but the first mix covers every letter.
    bool allowed = single || covered(sets, bits({Script::Latin, Script::Han, Script::Hiragana,
                                                  Script::Katakana})) ||
                   covered(sets, bits({Script::Latin, Script::Han, Script::Bopomofo})) ||
                   covered(sets, bits({Script::Latin, Script::Han, Script::Hangul}));
    // Only the moderate level goes on to allow Latin plus one further script, so thaiไทย passes
    // there and fails at high. The loop takes enum values below recommended_script_count, which
    // relies on the recommended scripts coming first in Script.
    for (unsigned x = 0; x < recommended_script_count && !allowed && level == DisplayLevel::moderate;
         ++x) {
      const auto script = static_cast<Script>(x);
      // Cyrillic and Greek are left out of the pairing with Latin, so gооgle with Cyrillic о stays
      // a restriction_level case. Common and Inherited name no script to pair with, and Latin with
      // itself would add nothing.
      if (script == Script::Common || script == Script::Inherited || script == Script::Latin ||
          script == Script::Cyrillic || script == Script::Greek) {
        continue;
      }
      allowed = covered(sets, bits({Script::Latin, script}));
    }
    if (!allowed) return DisplayRule::restriction_level;

    // A digit system is known by its zero. Bengali ১ gives U+09E6 and ASCII 2 gives U+0030, two
    // entries, so the label mixes systems; several digits of one system give a single entry.
    std::set<std::uint32_t> zeros;
    for (const std::uint32_t cp : label) {
      if (Tables::decimal_digit_zero(cp) != 0) zeros.insert(Tables::decimal_digit_zero(cp));
    }
    if (zeros.size() > 1) return DisplayRule::mixed_numbers;

    // Marks are counted on the NFD because composed letters hide them. U+00E4 followed by U+0308
    // shows one mark as typed, but decomposes to a, U+0308, U+0308, a repeated mark.
    const Points decomposed = nfd(label);
    std::size_t run = 0;
    std::uint32_t previous = 0;
    for (const std::uint32_t cp : decomposed) {
      if (!Tables::is_nonspacing_mark(cp)) {
        run = 0;
        continue;
      }
      // The left side catches the same mark twice in a row; it needs run != 0 so that a mark on
      // the previous letter is not compared. Otherwise run is incremented, and the fifth mark on
      // one base makes it 5 > 4. Four different marks pass. Canonical order puts equal marks of
      // one class side by side only if none of that class stands between them.
      if ((run != 0 && cp == previous) || ++run > 4) return DisplayRule::nonspacing_marks;
      previous = cp;
    }

    // One accent is enough to make this false: the skeleton of é ends in U+0301, which is no ASCII
    // word character, so bücher and mañana are not taken for ASCII.
    bool skeleton_ascii = true;
    for (const std::uint32_t cp : skeleton(label)) skeleton_ascii = skeleton_ascii && is_ascii_word(cp);
    // The top-level label's users type the label's script: a country code
    // of it, or a top-level label written in it.
    bool own_script = false;
    Script country{};
    if (country_script(top, country)) {
      // The label must resolve to an actual script, and that script must be the country's.
      // Cyrillic сосо is therefore at home under .ru but not under .com, and Greek νοι is not at
      // home under .ru.
      own_script = single && !resolved.all() && resolved.test(static_cast<unsigned>(country));
    } else if (has_non_ascii(top)) {
      // For a non-ASCII top-level label outside the country table, its own letters decide. The set
      // starts full and is narrowed like resolved. Under .рус both sides come to Cyrillic, so they
      // meet; under .テスト a Cyrillic label shares nothing. If written stays full, the top-level
      // label names no script and gives no exemption.
      Scripts written;
      written.set();
      for (const std::uint32_t cp : utf8_to_codepoints(top)) {
        bool every = false;
        const Scripts set = augmented(cp, every);
        if (!every) written &= set;
      }
      own_script = single && !resolved.all() && !written.all() && (resolved & written).any();
    }
    const bool reads_as_ascii = skeleton_ascii && !own_script;
    // Covers labels of one script other than Latin. Labels with Latin letters that read as ASCII
    // are not reported here but fall to the last rule, after the more specific ones have had their
    // turn.
    if (reads_as_ascii && single && !resolved.all() &&
        !resolved.test(static_cast<unsigned>(Script::Latin))) {
      return DisplayRule::whole_script_confusable;
    }

    // The marks on the NFD, each against the last code point before it that is no mark.
    std::uint32_t base = 0;
    // Both findings are collected over the whole label and returned afterwards, so mark_script
    // wins over dot_above even when the dot comes first in the label.
    bool mark_script = false;
    bool dot_above = false;
    for (const std::uint32_t cp : decomposed) {
      if (!Tables::is_nonspacing_mark(cp)) {
        // Marks do not replace base, so each mark in a run is judged against the same letter. ị
        // followed by U+0307 decomposes to i, U+0323, U+0307, and the dot above is still seen to
        // stand on i.
        base = cp;
        continue;
      }
      const Scripts mark = raw_scripts(cp);
      // A mark listed as Common or Inherited may sit on any letter, as U+0301 does on q. Only a
      // mark tied to certain scripts must share one with its base, which an Arabic fatha on a
      // Latin a does not.
      const bool bound = !mark.test(static_cast<unsigned>(Script::Common)) &&
                         !mark.test(static_cast<unsigned>(Script::Inherited));
      mark_script = mark_script || (bound && (mark & raw_scripts(base)).none());
      // Any nonspacing mark on dotless ı or ȷ counts, since it takes the place of the missing dot.
      // On i, j and l only U+0307 itself counts, so á with a dot above passes.
      dot_above = dot_above || base == 0x0131 || base == 0x0237 ||
                  (cp == 0x0307 && (base == 'i' || base == 'j' || base == 'l'));
    }
    if (mark_script) return DisplayRule::mark_script;
    if (dot_above) return DisplayRule::dot_above;

    // Remembers that a letter was accepted for its country. Without it, a name like þhktb.is could
    // pass here and still be kept by the last rule when its skeleton is plain ASCII.
    bool country_letter_allowed = false;
    for (const std::uint32_t cp : label) {
      const bool icelandic = cp == 0x00FE || cp == 0x00F0;
      if (!icelandic && cp != 0x0259) continue;
      // þ and ð belong under .is and .fo, ə under .az. The choice depends on the letter, so ə
      // under .is is still refused.
      const bool here = icelandic ? top == "is" || top == "fo" : top == "az";
      if (!here) return DisplayRule::country_letter;
      country_letter_allowed = true;
    }

    // The index is made signed before the offset is added. At i = 0 an offset of -1 then gives -1
    // and returns none, where unsigned arithmetic would wrap to a huge index.
    const auto at = [&label](std::size_t i, int offset) {
      const auto k = static_cast<std::ptrdiff_t>(i) + offset;
      return k < 0 || k >= static_cast<std::ptrdiff_t>(label.size()) ? none : label[k];
    };
    // ASCII is left out, so an ordinary hyphen or digit in a mixed label is never reported as a
    // lookalike of itself.
    const auto flagged = [](std::uint32_t cp, std::uint8_t flag) {
      return cp >= 0x80 && (Tables::security(cp).flags & flag) != 0;
    };
    // Ordinary letters in Japanese or Chinese text that also look like a slash or dash. The
    // punctuation rule passes over them and over kana_marks, and the cjk_pattern loop then judges
    // them by their neighbours.
    const std::set<std::uint32_t> strokes = {0x30CE, 0x4E00, 0x4E28, 0x4E36, 0x4E3F, 0x4E40, 0x4E41};
    const std::set<std::uint32_t> kana_marks = {0x30FB, 0x30FC, 0x30FD, 0x30FE};
    for (std::size_t i = 0; i < label.size(); ++i) {
      const std::uint32_t cp = label[i];
      if (!flagged(cp, SecurityFlag::reads_as_punctuation) || strokes.count(cp) != 0 ||
          kana_marks.count(cp) != 0) {
        continue;
      }
      // The middle dot is accepted only between two l under .cat, as in col·legi.cat. One l
      // missing, or another top-level label, makes it punctuation again.
      if (cp == 0x00B7 && at(i, -1) == 'l' && at(i, 1) == 'l' && top == "cat") continue;
      return DisplayRule::lookalike_punctuation;
    }
    const auto has = [](std::uint32_t cp, Script script) {
      return cp != none && raw_scripts(cp).test(static_cast<unsigned>(script));
    };
    // The middle dot and the long vowel mark are excluded themselves, so a row of them cannot
    // vouch for one another; a real hiragana or katakana letter has to stand beside them.
    const auto kana = [&has](std::uint32_t cp) {
      return cp != 0x30FB && cp != 0x30FC && (has(cp, Script::Hiragana) || has(cp, Script::Katakana));
    };
    // True for a letter or digit from outside the CJK scripts. A label edge, a hyphen and Common
    // or Inherited characters are neutral and return false. Digits are accepted before the scripts
    // are looked at, as the Common test would otherwise drop those listed as Common.
    const auto non_cjk = [&has](std::uint32_t cp) {
      if (cp == none) return false;
      if (is_ascii_word(cp) && cp != '-') return true;
      if (is_digit(cp)) return true;
      const Scripts set = raw_scripts(cp);
      if (set.none() || has(cp, Script::Common) || has(cp, Script::Inherited)) return false;
      for (const Script s : {Script::Han, Script::Hiragana, Script::Katakana, Script::Hangul,
                             Script::Bopomofo}) {
        if (has(cp, s)) return false;
      }
      return true;
    };
    for (std::size_t i = 0; i < label.size(); ++i) {
      const std::uint32_t cp = label[i];
      const std::uint32_t before = at(i, -1);
      const std::uint32_t after = at(i, 1);
      // Three patterns with different demands. ・ and ー need kana on at least one side, ヽ and ヾ
      // need katakana directly before them, and a stroke is refused if either neighbour is
      // non-CJK. So 一番 passes while a一b fails, and あヽ fails because あ is hiragana.
      const bool broken = (cp == 0x30FB || cp == 0x30FC)   ? !kana(before) && !kana(after)
                          : (cp == 0x30FD || cp == 0x30FE) ? !has(before, Script::Katakana)
                          : strokes.count(cp) != 0         ? non_cjk(before) || non_cjk(after)
                                                           : false;
      if (broken) return DisplayRule::cjk_pattern;
    }
    for (std::size_t i = 0; i < label.size(); ++i) {
      // A digit of any system on either side is enough. In officeკ65 the letter კ stands before 6
      // and is refused, while баба, with no digit next to its б, passes.
      if (flagged(label[i], SecurityFlag::reads_as_digit) &&
          (is_digit(at(i, -1)) || is_digit(at(i, 1)))) {
        return DisplayRule::digit_lookalike;
      }
    }
    // Looks for a non-ASCII character whose prototype is longer than one code point, as æ in
    // bærum. The limit to non-ASCII is needed because m itself maps to "rn", and any label with an
    // m would otherwise be exempt.
    bool ligature = false;
    for (const std::uint32_t cp : decomposed) {
      std::uint32_t length = 0;
      Tables::confusable_prototype(cp, length);
      ligature = ligature || (cp >= 0x80 && length > 1);
    }
    // What is left here reads as ASCII without having broken a narrower rule, for example gօogle
    // with an Armenian օ. Accepted country letters and ligatures are excused, since real names
    // such as œuvre contain them.
    if (reads_as_ascii && !country_letter_allowed && !ligature) return DisplayRule::ascii_lookalike;
    return DisplayRule::none;
  }

  // The display form from the Unicode and ASCII forms of one host.
  static std::string display(const std::string& unicode, const std::string& ascii,
                             DisplayRule& first, DisplayLevel level = DisplayLevel::moderate) {
    // The two forms are split separately and matched by index, so both must have the same number
    // of labels, empty ones included.
    std::vector<std::string> labels = split_labels(unicode);
    const std::vector<std::string> ascii_labels = split_labels(ascii);
    // Steps back over empty labels at the end, so "name.com." is judged under com just like
    // "name.com". A host of nothing but empty labels leaves top empty.
    std::size_t last = labels.size();
    while (last > 0 && labels[last - 1].empty()) --last;
    std::string top = last == 0 ? "" : labels[last - 1];
    // Only ASCII letters are lowered, one byte at a time. Bytes of multi-byte characters lie
    // outside A to Z and pass through unchanged.
    for (char& c : top) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    first = DisplayRule::none;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      // The top-level label goes through the rules as well, judged under itself; com丶test is kept
      // that way.
      const DisplayRule rule = label_rule(utf8_to_codepoints(labels[i]), top, level);
      if (rule == DisplayRule::none) continue;
      // Reports the rule of the leftmost kept label, while later labels are still judged and
      // replaced. A host can have several kept labels but reports one rule.
      if (first == DisplayRule::none) first = rule;
      labels[i] = ascii_labels[i];
    }
    return join_labels(labels);
  }
};

// ---------------------------------------------------------------- skeletons

TEST(SecuritySkeleton, LookalikesShareASkeleton) {
  struct Pair {
    std::string first;
    std::string second;
    bool confusable;
  };
  // The false pairs matter as much as the true ones: they show that a missing letter or an umlaut
  // still separates two hosts.
  const std::vector<Pair> pairs = {
      {"\u0440\u0430\u0443\u0440\u0430l.com", "paypal.com", true},  // Cyrillic р, а, у
      {"paypa1.com", "paypal.com", true},
      {"examp1e.com", "example.com", true},
      {"\u0441\u043E\u0441\u043E.com", "coco.com", true},       // Cyrillic
      {"\u03BD\u03BF\u03B9.com", "voi.com", true},              // Greek
      {"\u03BF.gr", "\u043E.gr", true},                          // Greek and Cyrillic o
      {"rn.com", "m.com", true},
      {"paypal.com", "paypa.com", false},
      {"b\u00FCcher.de", "bucher.de", false},
  };
  for (const UnicodeVersion version : every_version) {
    const NormalizeOptions options = plain_options(version);
    for (const Pair& p : pairs) {
      const std::string first = host_skeleton_of(p.first, options);
      const std::string second = host_skeleton_of(p.second, options);
      EXPECT_EQ(first == second, p.confusable)
          << p.first << " -> " << first << ", " << p.second << " -> " << second;
      // Ties the two entry points together: the skeleton of a host must equal the text skeleton of
      // its Unicode form.
      EXPECT_EQ(first, text_skeleton_of(host_to_unicode_one(p.first.data(), p.first.size(),
                                                             options).value,
                                        version));
    }
  }
  // Palochka is confusable with l from 17.0 on; 16.0 maps it to i.
  const std::string palochka = "\u0430\u0440\u0440\u04CF\u0435.com";
  // The ending is "corn" because m has the prototype "rn", in the top-level label too. The 17.0
  // check compares with the skeleton of apple.com instead of a literal.
  EXPECT_EQ(host_skeleton_of(palochka, plain_options(UnicodeVersion::v16_0_0)), "appie.corn");
  EXPECT_EQ(host_skeleton_of(palochka, plain_options(UnicodeVersion::v17_0_0)),
            host_skeleton_of("apple.com", plain_options(UnicodeVersion::v17_0_0)));
}

TEST(SecuritySkeleton, TextSkeletons) {
  struct Case {
    std::string text;
    std::string skeleton;
  };
  const std::vector<Case> cases = {
      {"paypal", "paypal"},
      {"example.com", "exarnple.corn"},
      {"ab\u00ADc", "abc"},          // soft hyphen: default ignorable, removed
      {"a\u034F\u200Db", "ab"},      // grapheme joiner, zero width joiner
      {"\u00E9", "e\u0301"},         // NFD first
      {"e\u0301", "e\u0301"},
      {"\u0440\u0430\u0443", "pay"},
      {"0O", "OO"},
      {"", ""},
  };
  for (const UnicodeVersion version : every_version) {
    for (const Case& c : cases) EXPECT_EQ(text_skeleton_of(c.text, version), c.skeleton) << c.text;
    // Replacement can bring marks together that the second NFD must order:
    // é and e + U+0301 agree whatever follows.
    EXPECT_EQ(text_skeleton_of("\u00E9\u0323", version),
              text_skeleton_of("e\u0323\u0301", version));
    // ć decomposes to c and U+0301, which then stands before U+0323. Class 220 sorts before 230,
    // so the dot below comes first in the result.
    EXPECT_EQ(text_skeleton_of("\u0107\u0323", version), "c\u0323\u0301");
    std::string out;
    // 0xC3 opens a two-byte sequence, but "(" is no continuation byte. The leading "a" makes sure
    // the fault is found after valid input as well.
    EXPECT_FALSE(text_skeleton("a\xC3(", 3, version, out));
  }
  std::string out;
  // Pure ASCII needs no table to be understood, yet a version the library does not know must still
  // be refused.
  EXPECT_FALSE(text_skeleton("a", 1, ravelin_test::unknown_unicode_version, out));
}

TEST(SecuritySkeleton, RejectsAsToUnicodeDoes) {
  for (const UnicodeVersion version : every_version) {
    const NormalizeOptions options{true, true, true, version};
    // Hosts refused for different reasons, among them an empty label, a label of 64 letters, a bad
    // xn-- label and malformed UTF-8.
    const std::vector<std::string> hosts = {
        "a..b", "-a.com", "xn--zz.com", "a_b.com", "\u0301a.com", std::string(64, 'a') + ".com",
        "\xC3("};
    for (const std::string& host : hosts) {
      std::string unicode;
      std::string skeleton;
      // The conversion to Unicode is the yardstick. The skeleton and display calls must report the
      // same error and the same label, so a change to the error codes themselves needs no edit
      // here.
      const HostOutcome expected = host_to_unicode_into(host.data(), host.size(), options, unicode);
      const HostOutcome got =
          host_skeleton_into(host.data(), host.size(), options, unicode, skeleton);
      EXPECT_FALSE(got.ok) << host;
      EXPECT_EQ(got.error, expected.error) << host;
      EXPECT_EQ(got.error_label, expected.error_label) << host;
      std::string display;
      DisplayRule rule;
      const HostOutcome shown =
          host_to_display_into(host.data(), host.size(), options, unicode, display, rule);
      EXPECT_FALSE(shown.ok) << host;
      EXPECT_EQ(shown.error, expected.error) << host;
      EXPECT_EQ(shown.error_label, expected.error_label) << host;
    }
  }
}

// ---------------------------------------------------------------- display

struct DisplayCase {
  // May be written in Unicode or with xn-- labels. The expected text is not stored but built from
  // the two forms of this host, guided by kept.
  std::string host;
  DisplayRule rule;
  // May be shorter than the number of labels, and labels beyond its end are expected to be shown;
  // "" therefore means the whole host is shown. It must not be longer, as its length is the bound
  // for indexing the labels.
  std::string kept;  // one character per label, '1' where it is kept in xn-- form
};

// Each host's display form and rule under every version, from the host and
// from its ASCII form alike.
void expect_display(const std::vector<DisplayCase>& cases,
                    DisplayLevel level = DisplayLevel::moderate) {
  for (const UnicodeVersion version : every_version) {
    const NormalizeOptions options = plain_options(version);
    for (const DisplayCase& c : cases) {
      // The expected text comes from the library's own conversions, so these tables test which
      // labels are kept and why, not whether the conversions are right.
      const NormalizeResult unicode = host_to_unicode_one(c.host.data(), c.host.size(), options);
      const NormalizeResult ascii = host_normalize_one(c.host, options);
      // A fatal failure returns from this helper, so an invalid host in a table also ends the
      // cases and versions after it.
      ASSERT_TRUE(unicode.ok && ascii.ok) << c.host << " is not a valid host";
      std::vector<std::string> expected = split_labels(unicode.value);
      const std::vector<std::string> ascii_labels = split_labels(ascii.value);
      for (std::size_t i = 0; i < c.kept.size(); ++i) {
        // With "0110" for bücher.gооgle.аррӏе.com, the second and third labels are replaced by
        // their ASCII forms and the other two stay in Unicode.
        if (c.kept[i] == '1') expected[i] = ascii_labels[i];
      }
      const Shown shown = display_of(c.host, options, level);
      EXPECT_TRUE(shown.ok) << c.host;
      EXPECT_EQ(shown.text, join_labels(expected)) << c.host << " under " << unicode_version_string(version);
      EXPECT_EQ(shown.rule, c.rule) << c.host << " under " << unicode_version_string(version)
                                    << ": " << display_rule_name(shown.rule);
      // The ASCII form reads the same: its xn-- labels are judged as decoded.
      const Shown from_ascii = display_of(ascii.value, options, level);
      EXPECT_EQ(from_ascii.text, shown.text) << ascii.value;
      EXPECT_EQ(from_ascii.rule, shown.rule) << ascii.value;
    }
  }
}

TEST(SecurityDisplay, RulesOnRealHosts) {
  using R = DisplayRule;
  using Case = DisplayCase;
  // Several entries sit on either side of a limit. e with four marks is shown, while è with four
  // more is kept, since its own accent makes five in NFD. аррӏе is shown under .рф and kept under
  // .com.
  const std::vector<Case> cases = {
      {"example.com", R::none, ""},
      {"b\u00FCcher.de", R::none, ""},
      {"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444", R::none, ""},  // пример.рф
      {"\u4F8B\u3048.\u30C6\u30B9\u30C8", R::none, ""},                    // 例え.テスト
      {"\uD55C\uAD6D.kr", R::none, ""},                                    // 한국.kr
      {"ma\u00F1ana.com", R::none, ""},
      // παράδειγμα.δοκιμή
      {"\u03C0\u03B1\u03C1\u03AC\u03B4\u03B5\u03B9\u03B3\u03BC\u03B1."
       "\u03B4\u03BF\u03BA\u03B9\u03BC\u03AE",
       R::none, ""},
      {"sony\u30B9\u30C8\u30A2.jp", R::none, ""},       // Latin + Katakana
      {"abc\u4F8B\u3048.jp", R::none, ""},              // Latin + Han + Hiragana
      {"naver\uD55C\uAD6D.com", R::none, ""},           // Latin + Hangul
      {"thai\u0E44\u0E17\u0E22.com", R::none, ""},      // Latin + Thai
      {"\u043F\u0440\u0438\u043C\u0435\u0440.com", R::none, ""},  // its skeleton is not ASCII
      {"\u0430\u0440\u0440\u04CF\u0435.\u0440\u0444", R::none, ""},  // аррӏе.рф
      {"e\u0301\u0302\u0303\u0304.fr", R::none, ""},    // four marks in NFD
      {"\u0107\u0323.pl", R::none, ""},  // NFD reorders the acute of ć after the dot below
      // kept
      {"\u0430\u0440\u0440\u04CF\u0435.com", R::whole_script_confusable, "10"},  // аррӏе.com
      {"\u0430\u0440\u0440\u04CF\u0435.com.", R::whole_script_confusable, "100"},
      {"\u0441\u043E\u0441\u043E.com", R::whole_script_confusable, "10"},        // сосо.com
      {"\u03BD\u03BF\u03B9.com", R::whole_script_confusable, "10"},              // νοι.com
      {"g\u043E\u043Egle.com", R::restriction_level, "10"},                      // Cyrillic о
      {"\u03B1pple.com", R::restriction_level, "10"},                            // Greek α
      {"\u4F8B\u043F\u0440\u0438.com", R::restriction_level, "10"},              // Han + Cyrillic
      {"\uABB3\uAB83\uAB79.com", R::identifier_status, "10"},  // Cherokee, mapped to capitals
      {"\uABB3a.com", R::identifier_status, "10"},             // identifier status comes first
      {"\u09AD\u09BE\u09B0\u09A4\u09E72.com", R::mixed_numbers, "10"},  // Bengali 1, ASCII 2
      {"\u0E01\u0E34\u0E34.com", R::nonspacing_marks, "10"},             // Thai sara i twice
      {"\u0915\u0941\u0941.in", R::nonspacing_marks, "10"},              // Devanagari u twice
      {"\u0E01\u0E31\u0E34\u0E35\u0E36\u0E37.com", R::nonspacing_marks, "10"},  // five marks
      {"\u00E4\u0308.de", R::nonspacing_marks, "10"},                    // twice in NFD only
      {"\u00E8\u0301\u0302\u0303\u0304.fr", R::nonspacing_marks, "10"},  // five in NFD only
      {"\u0107\u0323\u0323.pl", R::nonspacing_marks, "10"},  // two dots below, once ordered
      {"\u0430\u0440\u0440\u04CF\u0435.g\u043E\u043Egle.com", R::whole_script_confusable,
       "110"},
      {"b\u00FCcher.g\u043E\u043Egle.\u0430\u0440\u0440\u04CF\u0435.com", R::restriction_level,
       "0110"},
  };
  expect_display(cases);
}

// The rules browsers add to UTS #39, a table per rule: the spoofs each
// keeps, and real names of the scripts it touches that it shows.
TEST(SecurityDisplay, BrowserRulesOnRealHosts) {
  using R = DisplayRule;
  // Most spoofs stand next to a near twin that must be shown, often the same label under another
  // top-level label. When a rule changes, both sides should be looked at, as loosening or
  // tightening it moves one of them.
  const std::vector<DisplayCase> cases = {
      // whole_script_confusable: under any top-level label but the country
      // code whose users type the label's script
      {"\u0455\u0441\u043E\u0440\u0435.com", R::whole_script_confusable, "10"},  // ѕсоре
      {"\u0455\u0441\u043E\u0440\u0435.ru", R::none, ""},
      {"\u0455\u0441\u043E\u0440\u0435.\u0443\u043A\u0440", R::none, ""},         // .укр
      {"\u0455\u0441\u043E\u0440\u0435.\u30C6\u30B9\u30C8", R::whole_script_confusable, "10"},
      {"\u03BD\u03BF\u03B9.gr", R::none, ""},                                       // νοι
      {"\u03BD\u03BF\u03B9.\u03B5\u03BB", R::none, ""},
      {"\u03BD\u03BF\u03B9.ru", R::whole_script_confusable, "10"},  // Greek is not Russia's
      {"\u0585\u0585\u0585.am", R::none, ""},                                       // օօօ
      {"\u0585\u0585\u0585.com", R::whole_script_confusable, "10"},
      {"\u10E7\u10E7\u10E7.ge", R::none, ""},                                       // ყყყ
      {"\u10E7\u10E7\u10E7.com", R::whole_script_confusable, "10"},
      {"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444", R::none, ""},          // пример.рф
      // mark_script
      {"a\u064Eb.com", R::mark_script, "10"},           // Arabic fatha on a Latin letter
      {"a\u0E34b.com", R::mark_script, "10"},           // a Thai vowel sign on a Latin letter
      {"\u0627\u064E\u0628.com", R::none, ""},          // the fatha on an Arabic letter
      {"\u30AB\u3099\u30FC.jp", R::none, ""},           // ガー: on katakana (composed by NFC)
      {"\u0915\u0941.in", R::none, ""},                 // a Devanagari sign on its letter
      {"q\u0301.com", R::none, ""},                     // U+0301 is Inherited
      // dot_above
      {"xn--pixel-8fd.com", R::dot_above, "10"},        // pi̇xel
      {"j\u0307ack.com", R::dot_above, "10"},
      {"l\u0307ion.com", R::dot_above, "10"},
      {"p\u0131\u0300xel.com", R::dot_above, "10"},     // pı̀xel
      {"\u1ECB\u0307x.com", R::dot_above, "10"},        // ị and a dot above: i under both
      {"\u00E1\u0307x.com", R::none, ""},               // a dot above an a
      // country_letter
      {"\u00FEhktb.com", R::country_letter, "10"},      // þhktb
      {"\u00FEhktb.is", R::none, ""},
      {"\u00FEingvellir.is", R::none, ""},              // þingvellir
      {"\u00F0ing.fo", R::none, ""},
      {"\u00F0ing.de", R::country_letter, "10"},
      {"x\u0259b\u0259r.az", R::none, ""},              // xəbər
      {"x\u0259b\u0259r.com", R::country_letter, "10"},
      // lookalike_punctuation
      {"xn--abcdef-dg0c.com", R::lookalike_punctuation, "10"},  // abc‐def
      {"xn--googlecom-5pa.com", R::lookalike_punctuation, "10"},  // google·com
      {"google\u2027com.com", R::lookalike_punctuation, "10"},   // hyphenation point
      {"it\u2019s.com", R::lookalike_punctuation, "10"},
      {"ha\u02BBawai.com", R::lookalike_punctuation, "10"},
      {"a\u30A0b.jp", R::lookalike_punctuation, "10"},           // ゠ reads as =
      {"\u0561\u058A\u0562.am", R::lookalike_punctuation, "10"}, // Armenian hyphen
      {"col\u00B7legi.cat", R::none, ""},                        // l·l under .cat
      {"col\u00B7legi.com", R::lookalike_punctuation, "10"},
      {"co\u00B7legi.cat", R::lookalike_punctuation, "10"},      // not between two l
      {"\u05D9\u05E9\u05E8\u05D0\u05DC.co.il", R::none, ""},     // ישראל: the yod is a letter
      // cjk_pattern
      {"google.xn--comevil-v04f.jp", R::cjk_pattern, "010"},     // comノevil
      {"example.com\u4E36test", R::cjk_pattern, "01"},           // com丶test
      {"\u30E9\u30FC\u30E1\u30F3.jp", R::none, ""},              // ラーメン
      {"\u3042\u30FC.jp", R::none, ""},                          // ー after hiragana
      {"a\u30FCb.jp", R::cjk_pattern, "10"},
      {"\u30C6\u30A3\u30FB\u30B7\u30FC.jp", R::none, ""},        // ティ・シー
      {"a\u30FBb.jp", R::cjk_pattern, "10"},
      {"\u30AB\u30FD.jp", R::none, ""},                          // ヽ after katakana
      {"\u3042\u30FD.jp", R::cjk_pattern, "10"},                 // ヽ after hiragana
      {"\u30CE\u30FC\u30C8.jp", R::none, ""},                    // ノート
      {"\u4E00\u756A.jp", R::none, ""},                          // 一番
      {"a\u4E00b.jp", R::cjk_pattern, "10"},
      {"\u4F8B\u3048.\u30C6\u30B9\u30C8", R::none, ""},          // 例え.テスト
      {"sony\u30B9\u30C8\u30A2.jp", R::none, ""},                // sonyストア
      // digit_lookalike
      {"xn--office65-l04a.com", R::digit_lookalike, "10"},       // officeკ65
      {"1\u0577.com", R::digit_lookalike, "10"},                 // 1շ
      {"\u0431\u0431\u04316.ru", R::digit_lookalike, "10"},      // ббб6: б reads as 6
      {"\u0431\u0430\u0431\u0430.ru", R::none, ""},              // баба: no digit beside
      {"\u10D9\u10D0\u10D9\u10D0.ge", R::none, ""},              // კაკა
      // ascii_lookalike: any mix of scripts
      {"xn--gogle-lkg.com", R::ascii_lookalike, "10"},           // gօogle
      {"b\u057Ds.com", R::ascii_lookalike, "10"},                // bսs
      {"fo\u0AE6.com", R::ascii_lookalike, "10"},                // fo૦
      {"g\u043E\u043Egle.ru", R::restriction_level, "10"},       // Latin and Cyrillic still
      {"b\u00FCcher.de", R::none, ""},
      {"ma\u00F1ana.com", R::none, ""},
      {"cuill\u00E8re.com", R::none, ""},
      {"\uD55C\uAD6D.kr", R::none, ""},                          // 한국
      {"b\u00E6rum.no", R::none, ""},                             // æ reads as a ligature
      {"\u0153uvre.fr", R::none, ""},                             // œuvre
      {"\u0441\u043E\u0441\u043E.\u0440\u0443\u0441", R::none, ""},  // сосо.рус
  };
  expect_display(cases);
}

// Level high: Highly Restrictive, the level one major browser applies.
TEST(SecurityDisplay, LevelHigh) {
  using R = DisplayRule;
  // At this level thaiไทย is no longer shown, and gօogle and officeკ65 change their rule: both are
  // already refused by the script mix, which is tested before the lookalike rules that keep them
  // at moderate.
  const std::vector<DisplayCase> cases = {
      {"b\u00FCcher.de", R::none, ""},
      {"sony\u30B9\u30C8\u30A2.jp", R::none, ""},        // Latin + Katakana: Japanese
      {"abc\u4F8B\u3048.jp", R::none, ""},               // Latin + Han + Hiragana
      {"naver\uD55C\uAD6D.com", R::none, ""},            // Latin + Hangul
      {"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444", R::none, ""},
      {"thai\u0E44\u0E17\u0E22.com", R::restriction_level, "10"},  // Latin + Thai
      {"xn--gogle-lkg.com", R::restriction_level, "10"},         // Latin + Armenian
      {"xn--office65-l04a.com", R::restriction_level, "10"},     // Latin + Georgian
      {"\u0455\u0441\u043E\u0440\u0435.com", R::whole_script_confusable, "10"},
  };
  expect_display(cases, DisplayLevel::high);
}

TEST(SecurityDisplay, RuleNames) {
  // Listed in the numeric order of DisplayRule, with "" for none. A new rule needs its name at the
  // matching position.
  const std::vector<std::string> names = {
      "",                      "identifier_status",     "restriction_level",
      "mixed_numbers",         "nonspacing_marks",      "whole_script_confusable",
      "mark_script",           "dot_above",             "country_letter",
      "lookalike_punctuation", "cjk_pattern",           "digit_lookalike",
      "ascii_lookalike"};
  // Fatal on purpose, because the loop below indexes names up to display_rule_count and would run
  // past the end of a shorter list.
  ASSERT_EQ(names.size(), display_rule_count);
  for (std::size_t rule = 0; rule < display_rule_count; ++rule) {
    EXPECT_EQ(display_rule_name(static_cast<DisplayRule>(rule)), names[rule]);
  }
}

// safe_display on a Unicode form that is not the text (and on the buffer
// it was given) writes the whole form, labels before and after included.
TEST(SecurityDisplay, SafeDisplayOfAUnicodeForm) {
  // Splits into seven labels, the last one empty. Labels 2 and 4, аррӏе and сосо, are the ones to
  // be kept; the labels around them check that text between two replacements is copied over.
  const std::string form =
      "a.b\u00FC.\u0430\u0440\u0440\u04CF\u0435.c.\u0441\u043E\u0441\u043E.com.";
  for (const UnicodeVersion version : every_version) {
    std::vector<std::string> expected = split_labels(form);
    const std::vector<std::string> ascii =
        split_labels(host_normalize_one(form, plain_options(version)).value);
    expected[2] = ascii[2];
    expected[4] = ascii[4];
    std::string display = "stale";
    // Starts as true, so the false expected below has to be written by the call. In the last part
    // of the loop it is the other way round: it comes in false and must become true.
    bool is_text = true;
    EXPECT_EQ(safe_display(form.data(), form.size(), version, display, is_text),
              DisplayRule::whole_script_confusable);
    EXPECT_FALSE(is_text);
    EXPECT_EQ(display, join_labels(expected));

    // Kept labels taken from the ASCII form the caller holds: the same form.
    const std::string ascii_form = host_normalize_one(form, plain_options(version)).value;
    display = "stale";
    EXPECT_EQ(safe_display(form.data(), form.size(), version, display, is_text,
                           ascii_form.data(), ascii_form.size()),
              DisplayRule::whole_script_confusable);
    EXPECT_EQ(display, join_labels(expected));

    // With nothing to keep, the form itself is the answer: is_text says so and display must not be
    // touched, which the unchanged "stale" proves.
    display = "stale";
    const std::string plain = "b\u00FC.de";
    EXPECT_EQ(safe_display(plain.data(), plain.size(), version, display, is_text),
              DisplayRule::none);
    EXPECT_TRUE(is_text);
    EXPECT_EQ(display, "stale");
  }
}

// ---------------------------------------------------------------- invariants

// Labels of one or two scripts from pieces that real lookalikes use, with
// marks, digits of several systems, ignorable and restricted code points.
std::string random_host(std::mt19937& random) {
  // Some entries hold more than one code point, such as i with U+0307, so a label of seven pieces
  // can be longer than seven code points.
  static const std::vector<std::vector<std::string>> pools = {
      {"a", "c", "e", "o", "p", "x", "y", "l", "m", "1", "0", "-", "\u00E9", "\u00E4", "\u00F1"},
      {"\u0430", "\u0435", "\u043E", "\u0440", "\u0441", "\u0443", "\u0445", "\u04CF", "\u0455",
       "\u043F", "\u0438"},
      {"\u03B1", "\u03BF", "\u03BD", "\u03B9", "\u03C4", "\u03C1", "\u03AC", "\u1F40"},
      {"\u4F8B", "\u4E2D", "\u3048", "\u30C6", "\u30B9", "\u30C8", "\u30FC", "\u3005"},
      {"\uD55C", "\uAD6D", "\u1100\u1161", "\u3105", "\u4E2D"},
      {"\u0E01", "\u0E04", "\u0E44", "\u0E34", "\u0E38", "\u0E31", "\u0E47", "\u0E51"},
      {"\u0915", "\u0941", "\u094D", "\u093F", "\u0966", "\u0967", "\u0901"},
      {"\u09AD", "\u09AC", "\u09BE", "\u09E7", "\u09E8", "2"},
      {"\u0627", "\u0628", "\u0660", "\u0661", "\u06F1", "\u064B"},
      {"\u0301", "\u0300", "\u0302", "\u0308", "\u0323", "\u0327", "\u034F", "\u00AD",
       "\u200D", "\uABB3", "\u13A0", "\uFF11", "9", "\u30FC", "\u0660"},
      // What the browsers' rules judge: ASCII lookalikes of other scripts,
      // dots above, country letters, punctuation, kana marks, strokes and
      // letters that read as digits, with letters and digits to sit beside.
      {"\u0585", "\u057D", "\u0AE6", "g", "o", "i", "l", "\u0131", "\u0307", "\u00FE",
       "\u00F0", "\u0259", "3", "6"},
      {"\u2010", "\u00B7", "\u2019", "\u02BC", "\u058A", "\u2027", "l", "a", "\u0561"},
      {"\u30FB", "\u30FC", "\u30FD", "\u30CE", "\u4E36", "\u4E00", "\u30AB", "\u3042",
       "a", "1"},
      {"\u10D9", "\u0577", "\u0431", "\u0437", "1", "5", "\u064E", "\u3099", "\u0627",
       "\u10D0", "\u0561"},
      {"i\u0307", "l\u0307", "j\u0307", "\u0131\u0300", "\u0237", "\u0301", "\u10D9", "\u0431",
       "7", "x", "\u0E34"},
      {"\u0431", "\u0437", "\u0577", "\u0561", "\u10D9", "\u10D0", "2", "6"},
  };
  // Chosen so that both outcomes of the rules that depend on the top-level label can come up:
  // country codes, .cat, labels in other scripts, and .рф in Unicode as well as in its xn-- form.
  static const std::vector<std::string> last_labels = {
      "com", "de", "\u0440\u0444", "\u30C6\u30B9\u30C8", "xn--p1ai", "\u03B5\u03BB", "jp",
      "ru", "is", "az", "cat", "am", "ge"};
  std::string host;
  const int labels = 1 + static_cast<int>(random() % 3);
  for (int l = 0; l < labels; ++l) {
    const auto& first = pools[random() % pools.size()];
    // About two labels in three stay within one pool, which is what single-script rules need; the
    // rest alternate at random between two. The second pool may turn out to be the first again.
    const auto& second = random() % 3 == 0 ? pools[random() % pools.size()] : first;
    const int length = 1 + static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) {
      const auto& pool = random() % 2 == 0 ? first : second;
      host += pool[random() % pool.size()];
    }
    host += '.';
  }
  host += last_labels[random() % last_labels.size()];
  if (random() % 8 == 0) host += '.';
  return host;
}

TEST(SecurityInvariants, GeneratedHostsAgreeWithTheReference) {
  // The fixed seed makes each run produce the same hosts. The generator is not restarted per
  // version, so each version sees different ones. An added draw or a changed pool alters every
  // host after it, and with them the counts checked at the end.
  std::mt19937 random(3917);
  for (const UnicodeVersion version : every_version) {
    std::size_t accepted = 0;
    // Enough hosts for every rule to fire often, each host in one to three
    // labels of one or two pools.
    std::size_t by_rule[display_rule_count] = {};
    for (int i = 0; i < 8000; ++i) {
      const std::string host = random_host(random);
      // The first option changes with every host and the second is on for every third, so all four
      // combinations of the two occur.
      const NormalizeOptions options{i % 2 == 0, i % 3 == 0, false, version};
      const NormalizeResult ascii = host_normalize_one(host, options);
      const NormalizeResult unicode = host_to_unicode_one(host.data(), host.size(), options);
      const Shown shown = display_of(host, options);
      bool skeleton_ok = false;
      const std::string skeleton = host_skeleton_of(host, options, &skeleton_ok);
      // Acceptance is compared before anything else and is fatal, because the comparisons below
      // would make no sense if one call had rejected the host.
      ASSERT_EQ(shown.ok, unicode.ok) << host;
      ASSERT_EQ(skeleton_ok, unicode.ok) << host;
      if (!unicode.ok) continue;
      ++accepted;
      ++by_rule[static_cast<int>(shown.rule)];

      // The display form is the same host, and the Unicode form when no
      // label is kept.
      const NormalizeResult again = host_normalize_one(shown.text, options);
      // Keeping a label in xn-- form must not change which host is meant: normalising the shown
      // text has to lead back to the same ASCII form.
      EXPECT_TRUE(again.ok && again.value == ascii.value) << host << " shown as " << shown.text;
      // Checks both directions: a reported rule must come with a changed text, and a changed text
      // with a reported rule.
      EXPECT_EQ(shown.rule == DisplayRule::none, shown.text == unicode.value) << host;

      // Level high keeps every label that moderate keeps.
      std::string unicode_buffer;
      std::string high_display;
      DisplayRule high_rule = DisplayRule::none;
      const HostOutcome high = host_to_display_into(host.data(), host.size(), options,
                                                    unicode_buffer, high_display, high_rule,
                                                    DisplayLevel::high);
      const std::string high_text = high.unicode_is_text ? host : high_display;
      const std::vector<std::string> moderate_labels = split_labels(shown.text);
      const std::vector<std::string> high_labels = split_labels(high_text);
      ASSERT_EQ(moderate_labels.size(), high_labels.size()) << host;
      for (std::size_t k = 0; k < moderate_labels.size(); ++k) {
        // A label that differs from the Unicode form is one that moderate kept, and high must then
        // show the identical text. The reverse is not asked, since high may keep more.
        if (moderate_labels[k] != split_labels(unicode.value)[k]) {
          EXPECT_EQ(high_labels[k], moderate_labels[k]) << host;
        }
      }

      // Calls the lambda with the tables of the given version. Only the type of the argument is
      // used, to pick the matching Reference, whose functions are static; the returned 0 has no
      // meaning to the test.
      with_unicode_tables(version, 0, [&](auto tables) {
        using R = Reference<decltype(tables)>;
        DisplayRule rule = DisplayRule::none;
        EXPECT_EQ(shown.text, R::display(unicode.value, ascii.value, rule)) << host;
        EXPECT_EQ(shown.rule, rule) << host << ": " << display_rule_name(shown.rule) << " vs "
                                    << display_rule_name(rule);
        EXPECT_EQ(high_text, R::display(unicode.value, ascii.value, rule, DisplayLevel::high))
            << host;
        EXPECT_EQ(high_rule, rule) << host;
        // The reference skeleton is taken over the whole Unicode form, dots included, and both the
        // host call and the text call are held to it.
        const std::string expected =
            codepoints_to_utf8(R::skeleton(utf8_to_codepoints(unicode.value)));
        EXPECT_EQ(skeleton, expected) << host;
        EXPECT_EQ(text_skeleton_of(unicode.value, version), expected) << host;
        return 0;
      });
    }
    // The generator must reach every rule, and shown hosts, often enough to
    // mean something.
    EXPECT_GT(accepted, 1000u);
    for (std::size_t rule = 0; rule < display_rule_count; ++rule) {
      // Includes none, so shown hosts are counted too. If a change to the pools or to the order of
      // the rules starves one rule, this fails instead of letting the comparison pass without
      // having tried it.
      EXPECT_GE(by_rule[rule], 20u) << display_rule_name(static_cast<DisplayRule>(rule));
    }
  }
}

// Long runs of marks and long labels stay linear: the NFD orders runs by a
// counting sort, and the skeleton of a long label is computed once.
TEST(SecurityInvariants, MegabyteHosts) {
  std::string marks = "a";
  // Adds 2^19 marks of two bytes each, 1 MiB in all. The two marks alternate and have different
  // classes, so ordering them has to gather all U+0323 before all U+0301. That also puts equal
  // marks side by side, hence nonspacing_marks. Work quadratic in the run would be about 2.7e11
  // steps.
  for (int i = 0; i < (1 << 19); ++i) marks += i % 2 == 0 ? "\u0301" : "\u0323";
  marks += ".com";
  std::string cyrillic;
  for (int i = 0; i < (1 << 19); ++i) cyrillic += "\u0430";
  cyrillic += ".com";
  for (const UnicodeVersion version : every_version) {
    const NormalizeOptions options = plain_options(version);
    const Shown shown_marks = display_of(marks, options);
    ASSERT_TRUE(shown_marks.ok);
    EXPECT_EQ(shown_marks.rule, DisplayRule::nonspacing_marks);
    // The marked label must come out in its xn-- form, however long it is.
    EXPECT_EQ(shown_marks.text.compare(0, 4, "xn--"), 0);
    bool ok = false;
    // The marks alone take 2^20 bytes and none may be lost, so with the letter and ".corn" the
    // skeleton is longer than that.
    EXPECT_GT(host_skeleton_of(marks, options, &ok).size(), std::size_t{1} << 20);
    EXPECT_TRUE(ok);

    const Shown shown_cyrillic = display_of(cyrillic, options);
    ASSERT_TRUE(shown_cyrillic.ok);
    EXPECT_EQ(shown_cyrillic.rule, DisplayRule::whole_script_confusable);
    // Each two-byte Cyrillic а becomes one ASCII a, so the label shrinks to 2^19 bytes, while
    // ".com" grows to ".corn".
    EXPECT_EQ(host_skeleton_of(cyrillic, options), std::string(1 << 19, 'a') + ".corn");
  }
}

}  // namespace
