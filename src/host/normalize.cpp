#include "host/normalize.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/errors.hpp"
#include "host/bidi.hpp"
#include "host/label_checks.hpp"
#include "punycode/punycode.hpp"
#include "unicode/nfc.hpp"

namespace ravelin {

namespace {

constexpr std::size_t max_label_bytes = 63;
constexpr std::size_t max_name_bytes = 253;

NormalizeResult failed() { return NormalizeResult{false, std::string()}; }

bool is_ace_piece(const CodePoints& piece) {
  return piece.size() >= 4 && piece[0] == 'x' && piece[1] == 'n' && piece[2] == '-' &&
         piece[3] == '-';
}

// The output text of one checked label; false fails the host.
bool label_output(const PreparedLabel& label, std::string& out) {
  try {
    if (label.was_ace) {
      // Only the exact Punycode form of its own decoded text is accepted, so an
      // "xn--" label is never rewritten into another form.
      if (punycode_encode_label_fallback(codepoints_to_utf8(label.code_points)) !=
          label.ace_text) {
        return false;
      }
      out = label.ace_text;
      return true;
    }
    out = codepoints_to_utf8(label.code_points);
    if (has_non_ascii(out)) out = punycode_encode_label_fallback(out);
    return true;
  } catch (const RavelinError&) {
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
    out.ace_text = codepoints_to_utf8(piece);
    out.code_points = utf8_to_codepoints(punycode_decode_label_fallback(out.ace_text));
  } catch (const RavelinError&) {
    return false;
  }
  return true;
}

namespace host_detail {

bool ascii_fast_path(const std::string& host, const NormalizeOptions& options,
                     NormalizeResult& result) {
  const std::size_t size = host.size();
  if (size == 0) return false;
  // A single trailing '.' marks the root; the label before it must not be
  // empty, which the loop checks like any other.
  const std::size_t end = host[size - 1] == '.' ? size - 1 : size;
  if (end == 0) return false;
  if (options.verify_dns_length && end > max_name_bytes) return false;

  const char* const text = host.data();
  bool has_upper = false;
  std::size_t label_start = 0;
  for (std::size_t i = 0; i <= end; ++i) {
    const char ch = i < end ? text[i] : '.';
    if (ch == '.') {
      const std::size_t length = i - label_start;
      if (length == 0) return false;
      const char* label = text + label_start;
      const bool dashes_at_3_4 = length >= 4 && label[2] == '-' && label[3] == '-';
      // "xn--" in any case is decoded by the pipeline.
      if (dashes_at_3_4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n') return false;
      if (options.check_hyphens &&
          (label[0] == '-' || label[length - 1] == '-' || dashes_at_3_4)) {
        return false;
      }
      if (options.verify_dns_length && length > max_label_bytes) return false;
      label_start = i + 1;
      continue;
    }
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-') continue;
    if (ch >= 'A' && ch <= 'Z') {
      has_upper = true;
      continue;
    }
    return false;
  }

  result.ok = true;
  result.value = host;
  if (has_upper) {
    for (char& ch : result.value) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
    }
  }
  return true;
}

template <class Tables>
NormalizeResult host_normalize_general(const std::string& host,
                                       const NormalizeOptions& options) {
  CodePoints input;
  try {
    input = utf8_to_codepoints(host);
  } catch (const RavelinError&) {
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
  mapped.reserve(input.size());
  for (const std::uint32_t cp : input) {
    const std::uint32_t* mapping = nullptr;
    std::uint32_t length = 0;
    const auto status =
        static_cast<std::uint8_t>(Tables::idna_lookup(cp, mapping, length));
    switch (status) {
      case static_cast<std::uint8_t>(IdnaStatus::valid):
      case static_cast<std::uint8_t>(IdnaStatus::deviation):  // nontransitional
        mapped.push_back(cp);
        break;
      case static_cast<std::uint8_t>(IdnaStatus::ignored):
        break;
      case static_cast<std::uint8_t>(IdnaStatus::mapped):
        if (length != 0) mapped.insert(mapped.end(), mapping, mapping + length);
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed):
        return failed();
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_valid):
        if (options.use_std3_ascii_rules) return failed();
        mapped.push_back(cp);
        break;
      case static_cast<std::uint8_t>(IdnaStatus::disallowed_STD3_mapped):
        if (options.use_std3_ascii_rules) return failed();
        if (length != 0) mapped.insert(mapped.end(), mapping, mapping + length);
        break;
      default:  // no status the tables define
        break;
    }
  }
  input = CodePoints();

  const CodePoints normalized = nfc<Tables>(mapped);
  mapped = CodePoints();

  std::size_t dots = 0;
  for (const std::uint32_t cp : normalized) dots += cp == '.';
  std::vector<PreparedLabel> labels;
  labels.reserve(dots + 1);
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
  outputs.reserve(labels.size());
  for (const PreparedLabel& label : labels) {
    if (!check_label<Tables>(label, options)) return failed();
    if (bidi && !check_bidi_label<Tables>(label.code_points)) return failed();
    outputs.emplace_back();
    if (!label_output(label, outputs.back())) return failed();
  }

  std::size_t total = outputs.size() - 1;
  for (const std::string& output : outputs) {
    if (options.verify_dns_length && output.size() > max_label_bytes) return failed();
    total += output.size();
  }
  if (options.verify_dns_length && total > max_name_bytes) return failed();

  NormalizeResult result{true, std::string()};
  result.value.reserve(total + (trailing_dot ? 1 : 0));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i != 0) result.value.push_back('.');
    result.value += outputs[i];
  }
  if (trailing_dot) result.value.push_back('.');
  return result;
}

template NormalizeResult host_normalize_general<u16::Tables>(const std::string& host,
                                                             const NormalizeOptions& options);
template NormalizeResult host_normalize_general<u17::Tables>(const std::string& host,
                                                             const NormalizeOptions& options);

}  // namespace host_detail

template <class Tables>
NormalizeResult host_normalize_with_tables(const std::string& host,
                                           const NormalizeOptions& options) {
  NormalizeResult result{false, std::string()};
  if (host_detail::ascii_fast_path(host, options, result)) return result;
  return host_detail::host_normalize_general<Tables>(host, options);
}

template NormalizeResult host_normalize_with_tables<u16::Tables>(
    const std::string& host, const NormalizeOptions& options);
template NormalizeResult host_normalize_with_tables<u17::Tables>(
    const std::string& host, const NormalizeOptions& options);

NormalizeResult host_normalize_one(const std::string& host, const NormalizeOptions& options) {
  switch (options.version) {
    case UnicodeVersion::v16_0_0:
      return host_normalize_with_tables<u16::Tables>(host, options);
    case UnicodeVersion::v17_0_0:
      return host_normalize_with_tables<u17::Tables>(host, options);
  }
  return failed();
}

}  // namespace ravelin
