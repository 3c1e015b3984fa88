// A plain reader of the published Unicode data files of one version, for
// tests that must judge text without the library's generated tables: every
// property is read straight from its file into a map or a per-code-point
// array, with nothing packed or derived ahead of use.
//
// Read: UnicodeData.txt (general category, canonical combining class,
// canonical decompositions, decimal digit values), DerivedCoreProperties.txt
// (Default_Ignorable_Code_Point), Scripts.txt and ScriptExtensions.txt (long
// script names, through PropertyValueAliases.txt), security/IdentifierStatus.txt
// and security/confusables.txt.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ravelin_test {

using CodePoints = std::vector<std::uint32_t>;
using ScriptNames = std::set<std::string>;

class UnicodeDataFiles {
 public:
  // Reads the files of folder (one version's folder of the shared data).
  // False with a message naming the file when one is missing or malformed.
  bool read(const std::string& folder, std::string& error);

  // Two letters: "Lu", "Mn", ...; "Cn" where UnicodeData.txt lists nothing.
  std::string general_category(std::uint32_t cp) const;
  bool is_nonspacing_mark(std::uint32_t cp) const { return general_category(cp) == "Mn"; }
  int combining_class(std::uint32_t cp) const { return ccc_.at(cp); }
  // The decimal digit value (field 6), or -1.
  int digit_value(std::uint32_t cp) const { return digit_.at(cp); }
  bool allowed(std::uint32_t cp) const { return allowed_.at(cp); }
  bool default_ignorable(std::uint32_t cp) const { return ignorable_.at(cp); }
  // Script_Extensions in long names ("Latin"), or the Script where the
  // extensions file lists nothing ("Common", "Inherited", "Unknown").
  const ScriptNames& script_extensions(std::uint32_t cp) const;
  // The Script property's long name.
  const std::string& script(std::uint32_t cp) const;
  // The prototype confusables.txt gives cp, or nullptr when it lists none.
  const CodePoints* prototype(std::uint32_t cp) const;
  // Every code point with a prototype.
  const std::map<std::uint32_t, CodePoints>& confusables() const { return confusables_; }

  // NFD: full canonical decomposition (Hangul by its algorithm), then marks
  // put in canonical order.
  CodePoints nfd(const CodePoints& text) const;
  // The UTS #39 skeleton: NFD, default ignorables removed, every code point
  // replaced by its prototype, NFD again.
  CodePoints skeleton(const CodePoints& text) const;

 private:
  void decompose(std::uint32_t cp, CodePoints& out) const;

  std::vector<std::uint8_t> category_index_;
  std::vector<std::string> categories_;
  std::vector<std::uint8_t> ccc_;
  std::vector<int> digit_;
  std::vector<bool> allowed_;
  std::vector<bool> ignorable_;
  std::vector<std::uint16_t> script_;
  std::vector<std::uint16_t> extensions_;
  std::vector<std::string> script_names_;
  std::vector<ScriptNames> extension_sets_;
  std::map<std::uint32_t, CodePoints> decompositions_;
  std::map<std::uint32_t, CodePoints> confusables_;
};

}  // namespace ravelin_test
