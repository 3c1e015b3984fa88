#include "support/host_reference.hpp"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "core/limits.hpp"
#include "host/bidi.hpp"
#include "host/ip_address.hpp"
#include "host/label_checks.hpp"
#include "punycode/punycode.hpp"
#include "unicode/nfc.hpp"

namespace ravelin_test {

using ravelin::CodePoints;
using ravelin::HostError;
using ravelin::HostForms;
using ravelin::IdnaStatus;
using ravelin::NormalizeOptions;
using ravelin::NormalizeResult;

namespace {

HostForms failed(HostError error, std::size_t label) {
  return HostForms{false, std::string(), std::string(), error, label};
}

bool is_ace_piece(const CodePoints& piece) {
  return piece.size() >= 4 && piece[0] == 'x' && piece[1] == 'n' && piece[2] == '-' &&
         piece[3] == '-';
}

template <class Tables>
bool has_right_to_left(const CodePoints& points) {
  for (const std::uint32_t cp : points) {
    if (ravelin::bidi_detail::bit(Tables::bidi_class(cp)) &
        ravelin::bidi_detail::right_to_left_markers) {
      return true;
    }
  }
  return false;
}

// The ASCII text of one checked label.
HostError label_output(const PreparedLabel& label, std::string& out) {
  try {
    if (label.was_ace) {
      // Only the exact Punycode form of its own decoded text is accepted.
      if (ravelin::punycode_encode_label_fallback(ravelin::codepoints_to_utf8(label.code_points)) !=
          label.ace_text) {
        return HostError::invalid_punycode;
      }
      out = label.ace_text;
      return HostError::none;
    }
    out = ravelin::codepoints_to_utf8(label.code_points);
    if (ravelin::has_non_ascii(out)) out = ravelin::punycode_encode_label_fallback(out);
    return HostError::none;
  } catch (const ravelin::RavelinError&) {
    return label.was_ace ? HostError::invalid_punycode : HostError::label_too_long;
  }
}

// The length of the UTF-8 sequence at text[pos]; 0 when none is valid there.
// Judged by the decoder that the whole-string conversion uses, without trying
// ever longer pieces of the text: each shorter try threw, and catching those
// cost twenty times the rest of the reference's work.
std::size_t sequence_length(const std::string& text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  std::size_t end = pos;
  std::uint32_t value;
  ravelin::ErrorCode error;
  return ravelin::decode_utf8_sequence(text.data(), text.size(), end, value, error) ? end - pos
                                                                                     : 0;
}

std::size_t label_number(const CodePoints& mapped) {
  std::size_t number = 1;
  for (const std::uint32_t cp : mapped) number += cp == '.';
  return number;
}

}  // namespace

HostError prepare_label(CodePoints piece, PreparedLabel& out) {
  if (piece.empty()) return HostError::empty_label;
  if (!is_ace_piece(piece)) {
    out.code_points = std::move(piece);
    out.was_ace = false;
    out.ace_text.clear();
    return HostError::none;
  }
  try {
    out.was_ace = true;
    out.ace_text = ravelin::codepoints_to_utf8(piece);
    out.code_points =
        ravelin::utf8_to_codepoints(ravelin::punycode_decode_label_fallback(out.ace_text));
  } catch (const ravelin::RavelinError&) {
    return HostError::invalid_punycode;
  }
  return HostError::none;
}

namespace {

// Browsers hold a label of ASCII digits alone to no bidi condition.
bool bidi_exempt(const CodePoints& points, const NormalizeOptions& options) {
  if (!options.url_rules || points.empty()) return false;
  for (const std::uint32_t cp : points) {
    if (cp < '0' || cp > '9') return false;
  }
  return true;
}

// Domain to ASCII (and to Unicode) of host, as plain UTS #46 or, under the
// URL rules, with empty labels allowed.
template <class Tables>
HostForms domain_forms_reference(const std::string& host, const NormalizeOptions& options) {
  // Only a literal '.' at the very end marks the root; U+3002 and its kin
  // there leave an empty last label, which only the URL rules allow.
  const bool empty_labels = options.allows_empty_labels();
  std::string text = host;
  const bool trailing_dot = !text.empty() && text.back() == '.';
  if (trailing_dot) text.pop_back();
  if (text.empty()) {
    if (empty_labels && trailing_dot) return HostForms{true, ".", "."};
    return failed(HostError::empty_label, 1);
  }

  // Mapping, one code point at a time, so that the first failure in text
  // order is the one reported.
  CodePoints mapped;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = sequence_length(text, pos);
    if (length == 0) return failed(HostError::invalid_utf8, label_number(mapped));
    const std::uint32_t cp = ravelin::utf8_to_codepoints(text.substr(pos, length))[0];
    pos += length;
    const std::uint32_t* mapping = nullptr;
    std::uint32_t size = 0;
    const std::size_t written = mapped.size();
    switch (Tables::idna_lookup(cp, mapping, size)) {
      case IdnaStatus::valid:
      case IdnaStatus::deviation:  // nontransitional
        mapped.push_back(cp);
        break;
      case IdnaStatus::ignored:
        break;
      case IdnaStatus::mapped:
        mapped.insert(mapped.end(), mapping, mapping + size);
        break;
      case IdnaStatus::disallowed:
        return failed(HostError::disallowed, label_number(mapped));
      // Under the STD3 rules the two STD3 statuses are disallowed, and UTS
      // #46 leaves such a code point in the string as it is: the validity
      // criteria refuse it once the string is in NFC, where '=' and U+0338
      // have become U+2260, which is valid.
      case IdnaStatus::disallowed_STD3_valid:
        mapped.push_back(cp);
        break;
      case IdnaStatus::disallowed_STD3_mapped:
        if (options.use_std3_ascii_rules) {
          mapped.push_back(cp);
        } else {
          mapped.insert(mapped.end(), mapping, mapping + size);
        }
        break;
      default:  // no status the tables define
        break;
    }
    // The URL rules read what mapping wrote for this code point.
    if (options.url_rules && !options.use_std3_ascii_rules) {
      for (std::size_t k = written; k < mapped.size(); ++k) {
        if (ravelin::is_forbidden_domain_code_point(mapped[k])) {
          mapped.resize(written);
          return failed(HostError::forbidden_code_point, label_number(mapped));
        }
      }
    }
  }

  const CodePoints normalized = ravelin::nfc<Tables>(mapped);
  if (empty_labels && normalized.empty() && !trailing_dot) return failed(HostError::empty_label, 1);

  std::vector<CodePoints> pieces(1);
  for (const std::uint32_t cp : normalized) {
    if (cp == '.') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(cp);
    }
  }

  // Label by label: split, checks, the bidi rule from the first
  // right-to-left label on, the ASCII form and its length.
  std::vector<PreparedLabel> labels(pieces.size());
  std::vector<std::string> outputs(pieces.size());
  std::size_t first_rtl = pieces.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (empty_labels && pieces[i].empty()) continue;
    PreparedLabel& label = labels[i];
    HostError error = prepare_label(pieces[i], label);
    const std::uint32_t* points = label.code_points.data();
    const std::size_t size = label.code_points.size();
    if (error == HostError::none) {
      error = ravelin::label_is_valid<Tables>(points, size, label.was_ace, options);
    }
    if (error == HostError::none && first_rtl == pieces.size() &&
        has_right_to_left<Tables>(label.code_points)) {
      first_rtl = i;
    }
    if (error == HostError::none && first_rtl <= i && !bidi_exempt(label.code_points, options) &&
        !ravelin::check_bidi_label<Tables>(points, size)) {
      error = HostError::bidi_rule;
    }
    if (error == HostError::none) error = label_output(label, outputs[i]);
    if (error == HostError::none && options.verify_dns_length &&
        outputs[i].size() > ravelin::max_dns_label_bytes) {
      error = HostError::label_too_long;
    }
    if (error != HostError::none) return failed(error, i + 1);
  }
  for (std::size_t i = 0; i < first_rtl && first_rtl < pieces.size(); ++i) {
    const CodePoints& points = labels[i].code_points;
    if (pieces[i].empty() || bidi_exempt(points, options)) continue;
    if (!ravelin::check_bidi_label<Tables>(points.data(), points.size())) {
      return failed(HostError::bidi_rule, i + 1);
    }
  }

  HostForms forms{true, std::string(), std::string()};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i != 0) {
      forms.ascii.push_back('.');
      forms.unicode.push_back('.');
    }
    forms.ascii += outputs[i];
    forms.unicode += ravelin::codepoints_to_utf8(labels[i].code_points);
  }
  if (options.verify_dns_length && forms.ascii.size() > ravelin::max_dns_name_bytes) {
    return failed(HostError::name_too_long, 0);
  }
  if (trailing_dot) {
    forms.ascii.push_back('.');
    forms.unicode.push_back('.');
  }
  return forms;
}

// Percent escapes decoded one at a time.
std::string percent_decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

HostForms address_forms(const std::string& serialised, ravelin::HostType type) {
  HostForms forms{true, serialised, serialised};
  forms.type = type;
  return forms;
}

}  // namespace

template <class Tables>
HostForms host_forms_reference(const std::string& host, const NormalizeOptions& options) {
  if (!options.url_rules) return domain_forms_reference<Tables>(host, options);
  // A special URL's host: an IPv6 literal, or a domain with its escapes
  // decoded that, ending in a number, must be an IPv4 address.
  if (!host.empty() && host[0] == '[') {
    if (host.size() < 2 || host.back() != ']') return failed(HostError::ipv6_unclosed, 0);
    ravelin::Ipv6Address address;
    const HostError error = ravelin::parse_ipv6(host.substr(1, host.size() - 2), address);
    if (error != HostError::none) return failed(error, 0);
    std::string serialised;
    ravelin::serialize_ipv6(address, serialised);
    return address_forms(serialised, ravelin::HostType::ipv6);
  }
  HostForms forms = domain_forms_reference<Tables>(percent_decoded(host), options);
  if (!forms.ok || !ravelin::ends_in_a_number(forms.ascii)) return forms;
  std::uint32_t address = 0;
  std::size_t part = 0;
  const HostError error = ravelin::parse_ipv4(forms.ascii, address, part);
  if (error != HostError::none) return failed(error, part);
  std::string serialised;
  ravelin::serialize_ipv4(address, serialised);
  return address_forms(serialised, ravelin::HostType::ipv4);
}

#define RAVELIN_HOST_REFERENCE_INSTANTIATE(NS, ID, TEXT)            \
  template HostForms host_forms_reference<ravelin::NS::Tables>(     \
      const std::string& host, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_REFERENCE_INSTANTIATE)
#undef RAVELIN_HOST_REFERENCE_INSTANTIATE

HostForms host_forms_reference(const std::string& host, const NormalizeOptions& options) {
  return ravelin::with_unicode_tables(
      options.version, HostForms{false, std::string(), std::string()},
      [&](auto tables) { return host_forms_reference<decltype(tables)>(host, options); });
}

NormalizeResult host_normalize_reference(const std::string& host, const NormalizeOptions& options) {
  HostForms forms = host_forms_reference(host, options);
  return NormalizeResult{forms.ok, std::move(forms.ascii), forms.error, forms.error_label,
                         forms.type};
}

}  // namespace ravelin_test
