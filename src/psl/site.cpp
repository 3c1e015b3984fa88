#include "psl/site.hpp"

#include <string_view>

namespace ravelin {

namespace {

// Where the last `labels` labels of name begin (name has at least that many).
std::size_t last_labels_begin(std::string_view name, std::size_t labels) noexcept {
  std::size_t at = name.size();
  for (std::size_t seen = 0; seen < labels && at > 0; ++seen) {
    // Past the first, `at` is where the label seen last begins, after its dot.
    const std::size_t end = seen == 0 ? at : at - 1;
    const std::size_t dot = end == 0 ? std::string_view::npos : name.rfind('.', end - 1);
    at = dot == std::string_view::npos ? 0 : dot + 1;
  }
  return at;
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
  if (name.empty() || name.front() == '.' || name.back() == '.' ||
      name.find("..") != std::string_view::npos) {
    return site;
  }
  const SuffixMatch match = list.match(name, sections);
  if (match.rule == nullptr && unknown == UnknownSuffix::none) return site;

  site.has_suffix = true;
  site.rule = match.rule;
  site.suffix_labels = match.suffix_labels;
  site.suffix_begin = last_labels_begin(name, match.suffix_labels);
  const bool registrable = site.suffix_begin > 0;
  if (registrable) site.registrable_begin = last_labels_begin(name, match.suffix_labels + 1);
  if (unicode != nullptr) {
    // Both forms have the same labels, one for one, and the same root dot.
    std::string_view readable = *unicode;
    if (root_dot) readable.remove_suffix(1);
    site.unicode_suffix_begin = last_labels_begin(readable, match.suffix_labels);
    if (registrable) {
      site.unicode_registrable_begin = last_labels_begin(readable, match.suffix_labels + 1);
    }
  }
  return site;
}

}  // namespace ravelin
