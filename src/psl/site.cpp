#include "psl/site.hpp"

#include <string_view>

namespace ravelin {

namespace {

// Whether name (without its root dot) has an empty label: the empty name,
// a dot first or last, or two in a row.
bool has_empty_label(std::string_view name) noexcept {
  if (name.empty() || name.front() == '.' || name.back() == '.') return true;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] == '.' && name[i - 1] == '.') return true;
  }
  return false;
}

// Where the last `labels` labels of name begin, and where the last
// `labels` + 1 begin (npos when name has no more labels), in one scan from
// the right. name has at least `labels` labels and no empty one.
void label_starts(std::string_view name, std::size_t labels, std::size_t& suffix_begin,
                  std::size_t& registrable_begin) noexcept {
  std::size_t at = name.size();
  std::size_t dots = 0;
  while (at > 0 && dots < labels) dots += name[--at] == '.';
  if (dots < labels) {  // the suffix is the whole name
    suffix_begin = 0;
    registrable_begin = std::string::npos;
    return;
  }
  suffix_begin = at + 1;
  while (at > 0 && name[at - 1] != '.') --at;
  registrable_begin = at;
}

}  // namespace

SiteOutcome host_site_into(const char* text, std::size_t size, const NormalizeOptions& options,
                           const SuffixList& list, SectionChoice sections, UnknownSuffix unknown,
                           std::string& ascii, std::string* unicode) {
  SiteOutcome site;
  site.host = unicode != nullptr ? host_check_into(text, size, options, ascii, *unicode)
                                 : host_normalize_into(text, size, options, ascii);
  if (!site.host.ok) return site;
  if (site.host.ascii_is_text) ascii.assign(text, size);
  if (unicode != nullptr && site.host.unicode_is_text) unicode->assign(text, size);
  site.host.ascii_is_text = false;
  site.host.unicode_is_text = false;
  if (site.host.type != HostType::domain) return site;

  std::string_view name = ascii;
  const bool root_dot = !name.empty() && name.back() == '.';
  if (root_dot) name.remove_suffix(1);
  if (has_empty_label(name)) return site;
  const SuffixMatch match = list.match(name, sections);
  if (match.rule == nullptr && unknown == UnknownSuffix::none) return site;

  site.has_suffix = true;
  site.rule = match.rule;
  site.suffix_labels = match.suffix_labels;
  label_starts(name, match.suffix_labels, site.suffix_begin, site.registrable_begin);
  if (unicode != nullptr) {
    // Both forms have the same labels, one for one, and the same root dot.
    std::string_view readable = *unicode;
    if (root_dot) readable.remove_suffix(1);
    label_starts(readable, match.suffix_labels, site.unicode_suffix_begin,
                 site.unicode_registrable_begin);
  }
  return site;
}

}  // namespace ravelin
