// Reading a list, and matching a host against it.
//
// What a list may hold, beyond the rules themselves: blank lines and lines
// that begin with "//" (after spaces and tabs, which are trimmed at both
// ends of every line; a line may end in CR LF), a UTF-8 byte order mark
// before the first line, and the four section markers. A line is malformed
// (and the whole list refused) when it is
// - a rule outside both sections, or a marker out of turn: a BEGIN inside an
//   open section, an END of a section that is not open; a section still open
//   at the end of the text is refused on its BEGIN line;
// - a rule holding a space, a tab or another control character (a comment
//   after a rule is one such case: the rule and its comment are not split);
// - a rule with '*' other than as a whole leftmost label before a name
//   ("*.kobe.jp"; not "*", "*kobe.jp", "a.*.jp"), or an exception rule
//   ("!city.kobe.jp") holding one, or an exception of a single label (it
//   would leave no suffix);
// - a name that host normalisation (plain options: no STD3 rules, no
//   hyphen or length checks, no URL rules, the newest Unicode version)
//   rejects, or whose normalised form has an empty label ("a..jp", ".jp",
//   "jp.").
// A text without any rule is refused too, on line 0 (no line is at fault).
// A rule repeated in one section is kept as written, and the first of the
// repeats is the one matching reports.
#include "psl/suffix_list.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "host/normalize.hpp"
#include "psl/builtin_list.hpp"

namespace ravelin {

namespace {

constexpr std::uint32_t no_rule = std::numeric_limits<std::uint32_t>::max();

// FNV-1a over the name's bytes from the last to the first, so that matching
// extends the hash of a host's suffix label by label, leftwards, and hashes
// each byte of the host's tail once.
constexpr std::uint32_t hash_basis = 2166136261u;
inline std::uint32_t hash_step(std::uint32_t hash, char byte) noexcept {
  return (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
}

std::uint32_t reversed_hash(std::string_view name) noexcept {
  std::uint32_t hash = hash_basis;
  for (std::size_t i = name.size(); i > 0; --i) hash = hash_step(hash, name[i - 1]);
  return hash;
}

bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view line) noexcept {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  return line;
}

std::size_t label_count(std::string_view name) noexcept {
  std::size_t count = 1;
  for (char c : name) count += c == '.';
  return count;
}

bool has_empty_label(std::string_view name) noexcept {
  return name.empty() || name.front() == '.' || name.back() == '.' ||
         name.find("..") != std::string_view::npos;
}

enum class Marker { none, begin_icann, end_icann, begin_private, end_private };

Marker marker_of(std::string_view comment) noexcept {
  comment = trim(comment);
  if (comment == "===BEGIN ICANN DOMAINS===") return Marker::begin_icann;
  if (comment == "===END ICANN DOMAINS===") return Marker::end_icann;
  if (comment == "===BEGIN PRIVATE DOMAINS===") return Marker::begin_private;
  if (comment == "===END PRIVATE DOMAINS===") return Marker::end_private;
  return Marker::none;
}

const char* section_name(SuffixSection section) noexcept {
  return section == SuffixSection::icann ? "ICANN" : "private";
}

}  // namespace

// One open-addressing table per rule kind, keyed by the rule's ASCII name:
// a slot holds the name's hash and the index of its rule in each section.
struct SuffixList::Index {
  struct Slot {
    std::uint32_t hash;
    std::uint32_t rule[2];  // by SuffixSection; no_rule where the section has none
  };
  struct Table {
    std::vector<Slot> slots;
    std::uint32_t mask = 0;
  };
  Table tables[3];  // by SuffixRuleKind
  std::size_t deepest = 0;  // the most labels of any rule's name

  static std::uint32_t start(std::uint32_t hash, std::uint32_t mask) noexcept {
    return (hash ^ (hash >> 15)) & mask;
  }

  static void size_table(Table& table, std::size_t names) {
    std::size_t capacity = 8;
    while (capacity < names * 2) capacity *= 2;  // at most half full: short probes
    table.slots.assign(capacity, Slot{0, {no_rule, no_rule}});
    table.mask = static_cast<std::uint32_t>(capacity - 1);
  }

  static void insert(Table& table, const std::vector<SuffixRule>& rules, std::uint32_t index) {
    const SuffixRule& rule = rules[index];
    const std::uint32_t hash = reversed_hash(rule.name);
    const auto section = static_cast<std::size_t>(rule.section);
    for (std::uint32_t at = start(hash, table.mask);; at = (at + 1) & table.mask) {
      Slot& slot = table.slots[at];
      const std::uint32_t held = slot.rule[0] != no_rule ? slot.rule[0] : slot.rule[1];
      if (held == no_rule) {
        slot.hash = hash;
        slot.rule[section] = index;
        return;
      }
      if (slot.hash == hash && rules[held].name == rule.name) {
        if (slot.rule[section] == no_rule) slot.rule[section] = index;
        return;
      }
    }
  }

  // The rule of kind named name among the sections chosen, or null; under
  // "all", a name listed in both sections answers with its ICANN rule.
  static const SuffixRule* find(const Table& table, const std::vector<SuffixRule>& rules,
                                std::uint32_t hash, std::string_view name,
                                SectionChoice sections) noexcept {
    for (std::uint32_t at = start(hash, table.mask);; at = (at + 1) & table.mask) {
      const Slot& slot = table.slots[at];
      const std::uint32_t held = slot.rule[0] != no_rule ? slot.rule[0] : slot.rule[1];
      if (held == no_rule) return nullptr;
      if (slot.hash != hash || rules[held].name != name) continue;
      std::uint32_t chosen = held;
      if (sections == SectionChoice::icann) chosen = slot.rule[0];
      if (sections == SectionChoice::private_domains) chosen = slot.rule[1];
      return chosen == no_rule ? nullptr : &rules[chosen];
    }
  }
};

SuffixList::SuffixList() : index_(std::make_unique<Index>()) {}
SuffixList::~SuffixList() = default;

const SuffixListInfo& SuffixList::info() const noexcept { return info_; }
const std::vector<SuffixRule>& SuffixList::rules() const noexcept { return rules_; }

std::unique_ptr<SuffixList> SuffixList::parse(std::string_view text, std::string source,
                                              std::size_t& error_line, std::string& error) {
  std::unique_ptr<SuffixList> list(new SuffixList());
  list->info_.source = std::move(source);
  auto fail = [&](std::size_t line, std::string why) {
    error_line = line;
    error = std::move(why);
    return nullptr;
  };
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);

  const NormalizeOptions plain{false, false, false, default_unicode_version, false};
  std::string ascii;
  bool in_section = false;
  SuffixSection section = SuffixSection::icann;
  std::size_t section_line = 0;
  std::size_t line_number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(at, end - at));
    at = end + 1;
    ++line_number;
    if (line.empty()) continue;

    if (line.substr(0, 2) == "//") {
      const Marker marker = marker_of(line.substr(2));
      if (marker == Marker::none) continue;
      const bool begin = marker == Marker::begin_icann || marker == Marker::begin_private;
      const SuffixSection named = marker == Marker::begin_icann || marker == Marker::end_icann
                                      ? SuffixSection::icann
                                      : SuffixSection::private_domains;
      if (begin && in_section) {
        return fail(line_number, std::string("the ") + section_name(named) +
                                     " section begins inside the " + section_name(section) +
                                     " section, begun on line " + std::to_string(section_line));
      }
      if (!begin && (!in_section || section != named)) {
        return fail(line_number, std::string("the end of the ") + section_name(named) +
                                     " section, which is not open");
      }
      in_section = begin;
      section = named;
      section_line = line_number;
      continue;
    }

    const std::string written(line);
    if (!in_section) {
      return fail(line_number, "the rule \"" + written +
                                   "\" stands outside the ICANN and private sections");
    }
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte <= 0x20 || byte == 0x7F) {
        return fail(line_number, "the rule \"" + written +
                                     "\" holds a space or a control character");
      }
    }
    SuffixRuleKind kind = SuffixRuleKind::normal;
    std::string_view name = line;
    if (name.front() == '!') {
      kind = SuffixRuleKind::exception;
      name.remove_prefix(1);
    } else if (name.substr(0, 2) == "*.") {
      kind = SuffixRuleKind::wildcard;
      name.remove_prefix(2);
    }
    if (name.find('*') != std::string_view::npos) {
      return fail(line_number, kind == SuffixRuleKind::exception
                                   ? "the exception rule \"" + written + "\" holds a wildcard"
                                   : "the rule \"" + written +
                                         "\" has '*' other than as a whole leftmost label "
                                         "before a name (as in \"*.kobe.jp\")");
    }
    if (has_empty_label(name)) {
      return fail(line_number, "the rule \"" + written + "\" has an empty label");
    }
    const HostOutcome outcome = host_normalize_into(name.data(), name.size(), plain, ascii);
    if (!outcome.ok) {
      return fail(line_number, "the rule \"" + written + "\" is not a valid host name (" +
                                   host_error_name(outcome.error) + ")");
    }
    std::string normal = outcome.ascii_is_text ? std::string(name) : ascii;
    if (has_empty_label(normal)) {
      return fail(line_number, "the rule \"" + written + "\" has an empty label");
    }
    const std::size_t labels = label_count(normal);
    if (kind == SuffixRuleKind::exception && labels < 2) {
      return fail(line_number, "the exception rule \"" + written +
                                   "\" has a single label, which would leave no suffix");
    }
    list->index_->deepest = std::max(list->index_->deepest, labels);
    ++list->info_.counts[static_cast<std::size_t>(section)][static_cast<std::size_t>(kind)];
    list->rules_.push_back(SuffixRule{written, std::move(normal), kind, section});
  }
  if (in_section) {
    return fail(section_line, std::string("the ") + section_name(section) +
                                  " section begun here is not ended");
  }
  if (list->rules_.empty()) return fail(0, "the text holds no rule");
  if (list->rules_.size() >= no_rule) return fail(0, "the text holds too many rules");

  std::size_t per_kind[3] = {};
  for (const SuffixRule& rule : list->rules_) ++per_kind[static_cast<std::size_t>(rule.kind)];
  for (std::size_t kind = 0; kind < 3; ++kind) {
    Index::size_table(list->index_->tables[kind], per_kind[kind]);
  }
  for (std::uint32_t i = 0; i < list->rules_.size(); ++i) {
    Index::insert(list->index_->tables[static_cast<std::size_t>(list->rules_[i].kind)],
                  list->rules_, i);
  }
  list->rules_.shrink_to_fit();
  return list;
}

SuffixMatch SuffixList::match(std::string_view host, SectionChoice sections) const noexcept {
  const Index& index = *index_;
  const auto& normal = index.tables[static_cast<std::size_t>(SuffixRuleKind::normal)];
  const auto& wildcard = index.tables[static_cast<std::size_t>(SuffixRuleKind::wildcard)];
  const auto& exception = index.tables[static_cast<std::size_t>(SuffixRuleKind::exception)];
  SuffixMatch best;
  const SuffixRule* exception_rule = nullptr;
  std::size_t exception_labels = 0;
  std::uint32_t hash = hash_basis;
  std::size_t labels = 0;
  // Only the rightmost labels, as many as the deepest rule has, can meet a
  // rule; whether one more lies beyond them is all a wildcard needs to know.
  for (std::size_t at = host.size(); at > 0 && labels < index.deepest;) {
    while (at > 0 && host[at - 1] != '.') hash = hash_step(hash, host[--at]);
    ++labels;
    const std::string_view suffix = host.substr(at);
    const bool label_beyond = at > 0;
    // Equal counts: a rule that names the suffix is reported over the
    // wildcard one label up that covers it.
    if (const SuffixRule* rule = Index::find(normal, rules_, hash, suffix, sections)) {
      best = {labels, rule};
    }
    if (label_beyond && labels + 1 > best.suffix_labels) {
      if (const SuffixRule* rule = Index::find(wildcard, rules_, hash, suffix, sections)) {
        best = {labels + 1, rule};
      }
    }
    if (const SuffixRule* rule = Index::find(exception, rules_, hash, suffix, sections)) {
      exception_rule = rule;
      exception_labels = labels;
    }
    if (label_beyond) hash = hash_step(hash, host[--at]);
  }
  if (exception_rule != nullptr) return {exception_labels - 1, exception_rule};
  if (best.rule != nullptr) return best;
  return {host.empty() ? 0u : 1u, nullptr};
}

const SuffixList& SuffixList::builtin() {
  static const std::unique_ptr<const SuffixList> list = [] {
    std::string text;
    text.reserve(builtin_suffix_list::text_size);
    for (std::size_t i = 0; i < builtin_suffix_list::chunk_count; ++i) {
      text += builtin_suffix_list::chunks[i];
    }
    std::size_t error_line = 0;
    std::string error;
    std::unique_ptr<SuffixList> parsed = parse(text, "built-in", error_line, error);
    // The generator writes only what parse() accepts, and a test holds it to
    // that: a failure here is a broken build.
    if (!parsed) {
      throw std::logic_error("the built-in suffix list, line " + std::to_string(error_line) +
                             ": " + error);
    }
    parsed->info_.commit = builtin_suffix_list::commit;
    parsed->info_.date = builtin_suffix_list::date;
    return std::unique_ptr<const SuffixList>(std::move(parsed));
  }();
  return *list;
}

}  // namespace ravelin
