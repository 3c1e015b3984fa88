/*
 * Loads one version's Unicode data files into per-code-point arrays and maps, then answers
 * property lookups and computes NFD and skeletons from them. read must succeed first, since the
 * lookups index arrays that it sizes and fills. Categories, scripts and script sets are stored
 * once in small lists, and the arrays hold indexes into those lists. skeleton builds on nfd, which
 * builds on decompose and the combining classes.
 */
#include "support/unicode_data_files.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ravelin_test {

namespace {

// One past the last code point, U+10FFFF; it is the size of each per-code-point array.
constexpr std::uint32_t code_point_limit = 0x110000;

// The carriage return is included so that files with CRLF line ends read the same.
std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The fields of every data line of a file (comments removed, fields
// trimmed); false when the file cannot be opened.
bool read_fields(const std::string& path, std::vector<std::vector<std::string>>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  lines.clear();
  for (std::string line; std::getline(in, line);) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    // getline yields no field after a final ';', so "a;b;" gives two fields. Callers therefore
    // check the size before using later fields.
    for (std::string field; std::getline(parts, field, ';');) fields.push_back(trim(field));
    lines.push_back(fields);
  }
  return true;
}

// Parsing stops at the first character that is not a hex digit, and text without any digit gives
// 0.
std::uint32_t hex_value(const std::string& text) {
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// "0041..005A" or "0041".
void code_point_range(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
  const std::size_t dots = text.find("..");
  first = hex_value(text.substr(0, dots));
  last = dots == std::string::npos ? first : hex_value(text.substr(dots + 2));
}

CodePoints hex_sequence(const std::string& text) {
  CodePoints points;
  std::istringstream words(text);
  for (std::string word; words >> word;) points.push_back(hex_value(word));
  return points;
}

}  // namespace

// The order of the files matters: the script aliases and Scripts.txt must be read before
// ScriptExtensions.txt, which uses both. On failure the members filled so far keep their new
// contents.
bool UnicodeDataFiles::read(const std::string& folder, std::string& error) {
  std::vector<std::vector<std::string>> lines;
  // Each call replaces the contents of lines. A file without data lines counts as unreadable, so
  // an empty file can't pass for one that lists nothing.
  const auto open = [&](const std::string& name) {
    if (read_fields(folder + "/" + name, lines) && !lines.empty()) return true;
    error = "cannot read " + folder + "/" + name;
    return false;
  };

  if (!open("UnicodeData.txt")) return false;
  // "Cn" takes index 0, the value the array is filled with, so code points that no line covers
  // come out as unassigned.
  categories_ = {"Cn"};
  category_index_.assign(code_point_limit, 0);
  ccc_.assign(code_point_limit, 0);
  digit_.assign(code_point_limit, -1);
  std::uint32_t range_first = 0;
  for (const auto& f : lines) {
    if (f.size() < 9) {
      error = "UnicodeData.txt: a line of fewer than 9 fields";
      return false;
    }
    const std::uint32_t cp = hex_value(f[0]);
    auto found = std::find(categories_.begin(), categories_.end(), f[2]);
    // The insertion may move the vector's storage, so found is taken afresh from insert before the
    // index is computed.
    if (found == categories_.end()) found = categories_.insert(categories_.end(), f[2]);
    const auto category = static_cast<std::uint8_t>(found - categories_.begin());
    // "<CJK Ideograph, First>" and "..., Last>" give a range on two lines.
    if (f[1].find(", First>") != std::string::npos) {
      // Only the start is kept from the "First" line; the "Last" line that follows supplies the
      // properties for the whole range.
      range_first = cp;
      continue;
    }
    // An ordinary line becomes a range of one code point.
    const std::uint32_t first = f[1].find(", Last>") != std::string::npos ? range_first : cp;
    for (std::uint32_t c = first; c <= cp; ++c) {
      category_index_[c] = category;
      ccc_[c] = static_cast<std::uint8_t>(std::atoi(f[3].c_str()));
      if (!f[6].empty()) digit_[c] = std::atoi(f[6].c_str());
    }
    // A mapping that starts with '<' carries a compatibility tag and is no part of canonical
    // decomposition.
    if (!f[5].empty() && f[5][0] != '<') decompositions_[cp] = hex_sequence(f[5]);
  }

  if (!open("DerivedCoreProperties.txt")) return false;
  ignorable_.assign(code_point_limit, false);
  for (const auto& f : lines) {
    if (f.size() < 2 || f[1] != "Default_Ignorable_Code_Point") continue;
    std::uint32_t first = 0, last = 0;
    code_point_range(f[0], first, last);
    for (std::uint32_t c = first; c <= last; ++c) ignorable_[c] = true;
  }

  if (!open("PropertyValueAliases.txt")) return false;
  std::map<std::string, std::string> long_name;
  for (const auto& f : lines) {
    // Rows for the script property map a short code to its long name, such as "Latn" to "Latin".
    // ScriptExtensions.txt uses the short codes, Scripts.txt the long names.
    if (f.size() >= 3 && f[0] == "sc") long_name[f[1]] = f[2];
  }
  if (!open("Scripts.txt")) return false;
  script_names_ = {"Unknown"};
  script_.assign(code_point_limit, 0);
  for (const auto& f : lines) {
    auto found = std::find(script_names_.begin(), script_names_.end(), f[1]);
    if (found == script_names_.end()) found = script_names_.insert(script_names_.end(), f[1]);
    std::uint32_t first = 0, last = 0;
    code_point_range(f[0], first, last);
    for (std::uint32_t c = first; c <= last; ++c) {
      script_[c] = static_cast<std::uint16_t>(found - script_names_.begin());
    }
  }
  // Sets below script_names_.size() are the one-script sets of Scripts.txt.
  extension_sets_.clear();
  // Set i holds just script i, so a script index is also a valid set index. That lets extensions_
  // start as a plain copy of script_, with listed code points overwritten below.
  for (const std::string& name : script_names_) extension_sets_.push_back({name});
  extensions_ = script_;
  if (!open("ScriptExtensions.txt")) return false;
  for (const auto& f : lines) {
    ScriptNames set;
    std::istringstream words(f[1]);
    for (std::string word; words >> word;) {
      const auto name = long_name.find(word);
      if (name == long_name.end()) {
        error = "ScriptExtensions.txt: unknown script " + word;
        return false;
      }
      set.insert(name->second);
    }
    // Equal sets share one entry. ScriptNames is ordered, so the order of the codes on the line
    // makes no difference.
    auto found = std::find(extension_sets_.begin(), extension_sets_.end(), set);
    if (found == extension_sets_.end()) found = extension_sets_.insert(extension_sets_.end(), set);
    std::uint32_t first = 0, last = 0;
    code_point_range(f[0], first, last);
    for (std::uint32_t c = first; c <= last; ++c) {
      extensions_[c] = static_cast<std::uint16_t>(found - extension_sets_.begin());
    }
  }

  // Every code point the file does not list is Restricted.
  if (!open("security/IdentifierStatus.txt")) return false;
  allowed_.assign(code_point_limit, false);
  for (const auto& f : lines) {
    if (f.size() < 2 || f[1] != "Allowed") continue;
    std::uint32_t first = 0, last = 0;
    code_point_range(f[0], first, last);
    for (std::uint32_t c = first; c <= last; ++c) allowed_[c] = true;
  }

  if (!open("security/confusables.txt")) return false;
  confusables_.clear();
  for (const auto& f : lines) {
    // Also passes over a line left with a single field, such as a byte order mark in front of a
    // '#'.
    if (f.size() < 2) continue;
    confusables_[hex_value(f[0])] = hex_sequence(f[1]);
  }
  return true;
}

// Values past U+10FFFF give "Cn" here, whereas the lookups that use at() throw std::out_of_range
// for them.
std::string UnicodeDataFiles::general_category(std::uint32_t cp) const {
  return cp < code_point_limit ? categories_[category_index_[cp]] : "Cn";
}

const ScriptNames& UnicodeDataFiles::script_extensions(std::uint32_t cp) const {
  return extension_sets_.at(extensions_.at(cp));
}

const std::string& UnicodeDataFiles::script(std::uint32_t cp) const {
  return script_names_.at(script_.at(cp));
}

// The pointer refers into confusables_, so another read invalidates it.
const CodePoints* UnicodeDataFiles::prototype(std::uint32_t cp) const {
  const auto found = confusables_.find(cp);
  return found == confusables_.end() ? nullptr : &found->second;
}

void UnicodeDataFiles::decompose(std::uint32_t cp, CodePoints& out) const {
  constexpr std::uint32_t s_base = 0xAC00, l_base = 0x1100, v_base = 0x1161, t_base = 0x11A7;
  constexpr std::uint32_t t_count = 28, n_count = 21 * 28, s_count = 19 * n_count;
  // Hangul syllables are computed, not listed. U+AC01 has s = 1, which gives U+1100, U+1161 and,
  // as 1 % 28 is not 0, U+11A8; U+AC00 has remainder 0 and so no trailing consonant.
  if (cp >= s_base && cp < s_base + s_count) {
    const std::uint32_t s = cp - s_base;
    out.push_back(l_base + s / n_count);
    out.push_back(v_base + s % n_count / t_count);
    if (s % t_count != 0) out.push_back(t_base + s % t_count);
    return;
  }
  const auto found = decompositions_.find(cp);
  if (found == decompositions_.end()) {
    out.push_back(cp);
    return;
  }
  // A mapping covers one step only, so its pieces are decomposed in turn: U+1E69 gives U+1E63
  // U+0307, and U+1E63 gives U+0073 U+0323. A code point without a mapping ends the recursion.
  for (const std::uint32_t piece : found->second) decompose(piece, out);
}

CodePoints UnicodeDataFiles::nfd(const CodePoints& text) const {
  CodePoints out;
  for (const std::uint32_t cp : text) decompose(cp, out);
  // A stable sort of each run of marks by class is the canonical order.
  for (std::size_t start = 0; start < out.size();) {
    std::size_t stop = start;
    while (stop < out.size() && combining_class(out[stop]) != 0) ++stop;
    // Puts U+0323 (class 220) before U+0307 (class 230). Marks of equal class must keep their
    // order, which is why the sort has to be stable.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(start),
                     out.begin() + static_cast<std::ptrdiff_t>(stop),
                     [this](std::uint32_t a, std::uint32_t b) {
                       return combining_class(a) < combining_class(b);
                     });
    // When out[start] has class 0 the run is empty, and stepping one further keeps the loop
    // moving.
    start = stop == start ? stop + 1 : stop;
  }
  return out;
}

CodePoints UnicodeDataFiles::skeleton(const CodePoints& text) const {
  CodePoints replaced;
  for (const std::uint32_t cp : nfd(text)) {
    if (default_ignorable(cp)) continue;
    const CodePoints* target = prototype(cp);
    if (target == nullptr) {
      replaced.push_back(cp);
    } else {
      // The prototype goes in as it stands and is not looked up again.
      replaced.insert(replaced.end(), target->begin(), target->end());
    }
  }
  // Prototypes can bring in code points that decompose or marks out of canonical order, so the
  // result is normalised once more.
  return nfd(replaced);
}

}  // namespace ravelin_test
