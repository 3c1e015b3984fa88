#include "support/host_reference.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "core/limits.hpp"
#include "host/bidi.hpp"
#include "host/label_checks.hpp"
#include "punycode/punycode.hpp"
#include "unicode/nfc.hpp"

namespace ravelin_test {

using ravelin::CodePoints;
using ravelin::IdnaStatus;
using ravelin::NormalizeOptions;
using ravelin::NormalizeResult;

namespace {

NormalizeResult failed() { return NormalizeResult{false, std::string()}; }

bool is_ace_piece(const CodePoints& piece) {
  return piece.size() >= 4 && piece[0] == 'x' && piece[1] == 'n' && piece[2] == '-' &&
         piece[3] == '-';
}

template <class Tables>
bool is_bidi_domain_name(const std::vector<PreparedLabel>& labels) {
  for (const PreparedLabel& label : labels) {
    for (const std::uint32_t cp : label.code_points) {
      if (ravelin::bidi_detail::bit(Tables::bidi_class(cp)) &
          ravelin::bidi_detail::right_to_left_markers) {
        return true;
      }
    }
  }
  return false;
}

// The output text of one checked label; false fails the host.
bool label_output(const PreparedLabel& label, std::string& out) {
  try {
    if (label.was_ace) {
      // Only the exact Punycode form of its own decoded text is accepted.
      if (ravelin::punycode_encode_label_fallback(ravelin::codepoints_to_utf8(label.code_points)) !=
          label.ace_text) {
        return false;
      }
      out = label.ace_text;
      return true;
    }
    out = ravelin::codepoints_to_utf8(label.code_points);
    if (ravelin::has_non_ascii(out)) out = ravelin::punycode_encode_label_fallback(out);
    return true;
  } catch (const ravelin::RavelinError&) {
    return false;
  }
}

}  // namespace

bool prepare_label(CodePoints piece, PreparedLabel& out) {
  if (piece.empty()) return false;
  if (!is_ace_piece(piece)) {
    out.code_points = std::move(piece);
    out.was_ace = false;
    out.ace_text.clear();
    return true;
  }
  try {
    out.was_ace = true;
    out.ace_text = ravelin::codepoints_to_utf8(piece);
    out.code_points =
        ravelin::utf8_to_codepoints(ravelin::punycode_decode_label_fallback(out.ace_text));
  } catch (const ravelin::RavelinError&) {
    return false;
  }
  return true;
}

template <class Tables>
NormalizeResult host_normalize_reference(const std::string& host, const NormalizeOptions& options) {
  CodePoints input;
  try {
    input = ravelin::utf8_to_codepoints(host);
  } catch (const ravelin::RavelinError&) {
    return failed();
  }
  if (input.empty()) return failed();

  // Only a literal '.' at the very end marks the root; U+3002 and its kin
  // there leave an empty last label.
  bool trailing_dot = false;
  if (input.back() == '.') {
    if (input.size() == 1 || input[input.size() - 2] == '.') return failed();
    input.pop_back();
    trailing_dot = true;
  }

  CodePoints mapped;
  for (const std::uint32_t cp : input) {
    const std::uint32_t* mapping = nullptr;
    std::uint32_t length = 0;
    switch (Tables::idna_lookup(cp, mapping, length)) {
      case IdnaStatus::valid:
      case IdnaStatus::deviation:  // nontransitional
        mapped.push_back(cp);
        break;
      case IdnaStatus::ignored:
        break;
      case IdnaStatus::mapped:
        mapped.insert(mapped.end(), mapping, mapping + length);
        break;
      case IdnaStatus::disallowed:
        return failed();
      case IdnaStatus::disallowed_STD3_valid:
        if (options.use_std3_ascii_rules) return failed();
        mapped.push_back(cp);
        break;
      case IdnaStatus::disallowed_STD3_mapped:
        if (options.use_std3_ascii_rules) return failed();
        mapped.insert(mapped.end(), mapping, mapping + length);
        break;
      default:  // no status the tables define
        break;
    }
  }

  const CodePoints normalized = ravelin::nfc<Tables>(mapped);

  std::vector<PreparedLabel> labels;
  std::size_t piece_start = 0;
  for (std::size_t i = 0; i <= normalized.size(); ++i) {
    if (i < normalized.size() && normalized[i] != '.') continue;
    labels.emplace_back();
    if (!prepare_label(CodePoints(normalized.begin() + static_cast<std::ptrdiff_t>(piece_start),
                                  normalized.begin() + static_cast<std::ptrdiff_t>(i)),
                       labels.back())) {
      return failed();
    }
    piece_start = i + 1;
  }

  const bool bidi = is_bidi_domain_name<Tables>(labels);

  std::vector<std::string> outputs;
  for (const PreparedLabel& label : labels) {
    const std::uint32_t* points = label.code_points.data();
    const std::size_t size = label.code_points.size();
    if (!ravelin::label_is_valid<Tables>(points, size, label.was_ace, options)) return failed();
    if (bidi && !ravelin::check_bidi_label<Tables>(points, size)) return failed();
    outputs.emplace_back();
    if (!label_output(label, outputs.back())) return failed();
  }

  std::size_t total = outputs.size() - 1;
  for (const std::string& output : outputs) {
    if (options.verify_dns_length && output.size() > ravelin::max_dns_label_bytes) return failed();
    total += output.size();
  }
  if (options.verify_dns_length && total > ravelin::max_dns_name_bytes) return failed();

  NormalizeResult result{true, std::string()};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i != 0) result.value.push_back('.');
    result.value += outputs[i];
  }
  if (trailing_dot) result.value.push_back('.');
  return result;
}

#define RAVELIN_HOST_REFERENCE_INSTANTIATE(NS, ID, TEXT)                  \
  template NormalizeResult host_normalize_reference<ravelin::NS::Tables>( \
      const std::string& host, const NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_REFERENCE_INSTANTIATE)
#undef RAVELIN_HOST_REFERENCE_INSTANTIATE

NormalizeResult host_normalize_reference(const std::string& host, const NormalizeOptions& options) {
  return ravelin::with_unicode_tables(options.version, failed(), [&](auto tables) {
    return host_normalize_reference<decltype(tables)>(host, options);
  });
}

}  // namespace ravelin_test
