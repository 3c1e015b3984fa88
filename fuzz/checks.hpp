// The invariants the fuzz targets hold the core to, one check per target.
//
// Each check takes the fuzzer's bytes and answers "" when every invariant
// holds, or a description of the first one broken. A RavelinError is judged
// against the codes the function may raise; any other exception is left to
// escape, so the fuzzer reports it as a crash. The C++ tests run the same
// checks over the committed corpus and the inputs the fuzzers once broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii_host.hpp"
#include "core/errors.hpp"
#include "core/limits.hpp"
#include "core/utf8.hpp"
#include "domain/domain.hpp"
#include "domain/service.hpp"
#include "domain/url_input.hpp"
#include "host/ip_address.hpp"
#include "host/normalize.hpp"
#include "security/display.hpp"
#include "security/lookalike.hpp"
#include "security/skeleton.hpp"
#include "host/url_host.hpp"
#include "support/host_reference.hpp"
#include "support/lookalike_scan.hpp"
#include "punycode/punycode.hpp"
#include "support/domain_records.hpp"
#include "support/punycode_reference.hpp"
#include "support/text.hpp"
#include "support/versions.hpp"
#include "unicode/nfc.hpp"
#include "unicode/tables.hpp"

namespace ravelin_fuzz {

using ravelin::CodePoints;
using ravelin::ErrorCode;
using ravelin::RavelinError;

using ravelin_test::hex;

inline bool code_in(ErrorCode code, std::initializer_list<int> allowed) {
  for (const int a : allowed) {
    if (static_cast<int>(code) == a) return true;
  }
  return false;
}

inline bool all_ascii(const std::string& text) { return !ravelin::has_non_ascii(text); }

inline std::vector<std::string> split_dots(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == '.') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  return pieces;
}

// Code points that break label rules and normalisation in interesting ways:
// ASCII that matters to the label rules, marks of several classes, joiners
// and their joining contexts, right-to-left letters and digits, the full stop
// look-alikes, ignored, mapped, deviation and disallowed code points, Hangul
// pieces, and values at and past the end of Unicode.
constexpr std::uint32_t kAlphabet[64] = {
    'a',     'b',     'x',     'n',     '-',     '.',     '0',     '9',     'A',     'Z',
    '_',     ' ',     'X',     'N',     'z',     0x00DF,  0x00FC,  0x00E9,  0x0301,  0x0327,
    0x0316,  0x0300,  0x094D,  0x0915,  0x200C,  0x200D,  0x0628,  0x0627,  0x064B,  0x05D0,
    0x0660,  0x06F0,  0x3002,  0xFF0E,  0xFF61,  0x00AD,  0x2488,  0x1100,  0x1161,  0x11A8,
    0xAC00,  0x212B,  0x0958,  0x0344,  0x0C5C,  0x00C0,  0xFB01,  0x03C2,  0x0345,  0x202B,
    0x00A0,  0xE0100, 0xE01F0, 0x1F600, 0x10FFFF, 0x0F73,  0x1D15E, 0x0340,  0x0F71,  0x05B0,
    0x0020,  0x0644,  0x0670,  0x0080};

// A second reading of the fuzzer's bytes as text: each byte below 0xF0 picks
// a code point of kAlphabet, and 0xF0 and above start an arbitrary scalar
// value from the next three bytes. Raw bytes are mostly malformed UTF-8; this
// reading reaches the later stages of every pipeline.
inline CodePoints alphabet_points(const std::uint8_t* data, std::size_t size) {
  CodePoints out;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0xF0 || i + 3 >= size) {
      out.push_back(kAlphabet[data[i] & 63]);
      continue;
    }
    std::uint32_t value = (std::uint32_t{data[i + 1]} << 16 | std::uint32_t{data[i + 2]} << 8 |
                           data[i + 3]) % 0x110000;
    if (value >= 0xD800 && value <= 0xDFFF) value += 0x800;
    out.push_back(value);
    i += 3;
  }
  return out;
}

// The raw bytes, and the alphabet reading as UTF-8.
inline std::vector<std::string> texts(const std::uint8_t* data, std::size_t size) {
  return {std::string(reinterpret_cast<const char*>(data), size),
          ravelin::codepoints_to_utf8(alphabet_points(data, size))};
}

// ---------------------------------------------------------------- UTF-8

// An independent reading of the decoding rules: the ErrorCode of the first
// failure in byte order, or -1 for well-formed input.
inline int reference_utf8_error(const std::string& bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t pos = 0; pos < size;) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    if (lead < 0xC0 || lead > 0xF7) return static_cast<int>(ErrorCode::invalid_utf8_sequence);
    if (size - pos <= extra) return static_cast<int>(ErrorCode::truncated_utf8_sequence);
    std::uint32_t value = lead & (0x7Fu >> (extra + 1));
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(bytes[pos + k]);
      if (b < 0x80 || b > 0xBF) return static_cast<int>(ErrorCode::invalid_utf8_continuation);
      value = value * 64 + (b - 0x80);
    }
    const std::uint32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (value < smallest) return static_cast<int>(ErrorCode::overlong_utf8_sequence);
    if (value > 0x10FFFF || (value >> 11) == 0x1B) {
      return static_cast<int>(ErrorCode::invalid_utf8_code_point);
    }
    pos += extra + 1;
  }
  return -1;
}

inline std::string check_utf8(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int expected = reference_utf8_error(bytes);
  try {
    const CodePoints points = ravelin::utf8_to_codepoints(bytes);
    if (expected != -1) return "decoded malformed UTF-8 " + hex(bytes);
    bool non_ascii = false;
    for (const std::uint32_t cp : points) {
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "decoded a non-scalar value";
      non_ascii = non_ascii || cp >= 0x80;
    }
    if (non_ascii != ravelin::has_non_ascii(bytes)) return "has_non_ascii disagrees";
    if (ravelin::codepoints_to_utf8(points) != bytes) return "round trip changed " + hex(bytes);
  } catch (const RavelinError& e) {
    if (static_cast<int>(e.code()) != expected) {
      return "utf8_to_codepoints raised " + std::string(ravelin::error_code_name(e.code())) +
             " for " + hex(bytes);
    }
  }

  // The same bytes as 32-bit values: only values past U+10FFFF are refused.
  CodePoints values;
  bool too_big = false;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    std::uint32_t v = std::uint32_t{data[i]} | std::uint32_t{data[i + 1]} << 8 |
                      std::uint32_t{data[i + 2]} << 16 | std::uint32_t{data[i + 3]} << 24;
    if (data[i + 3] < 0x80) v &= 0x1FFFFF;  // mostly in range, sometimes just past it
    too_big = too_big || v > 0x10FFFF;
    values.push_back(v);
  }
  try {
    const std::string encoded = ravelin::codepoints_to_utf8(values);
    if (too_big) return "encoded a value past U+10FFFF";
    bool surrogate = false;
    for (const std::uint32_t v : values) surrogate = surrogate || (v >= 0xD800 && v <= 0xDFFF);
    if (!surrogate && ravelin::utf8_to_codepoints(encoded) != values) {
      return "encoding does not decode back: " + hex(values);
    }
  } catch (const RavelinError& e) {
    if (!too_big || e.code() != ErrorCode::invalid_unicode_code_point) {
      return "codepoints_to_utf8 raised " + std::string(ravelin::error_code_name(e.code()));
    }
  }
  return "";
}

// ---------------------------------------------------------------- Punycode

// Codes the label decoder may raise.
inline bool decoder_code(ErrorCode code) { return code_in(code, {0, 8, 9, 10, 11, 12, 21}); }

// encode then decode gives the label back when its ASCII is letters, digits
// and '-' and the encoded form is short enough to decode; with other ASCII
// the decoder refuses the basic part by design.
inline std::string check_encode_label(const std::string& label) {
  std::string encoded;
  try {
    encoded = ravelin::punycode_encode_label_fallback(label);
  } catch (const RavelinError& e) {
    const int expected = label.empty() ? static_cast<int>(ErrorCode::empty_domain_label)
                                       : reference_utf8_error(label);
    if (static_cast<int>(e.code()) != expected) {
      return "encoder raised " + std::string(ravelin::error_code_name(e.code())) + " for " +
             hex(label);
    }
    return "";
  }
  if (label.empty() || reference_utf8_error(label) != -1) {
    return "encoder accepted " + hex(label);
  }
  if (all_ascii(label)) return encoded == label ? "" : "ASCII label changed by the encoder";
  if (encoded.compare(0, 4, "xn--") != 0 || !all_ascii(encoded)) {
    return "encoder gave " + hex(encoded) + " for " + hex(label);
  }
  const CodePoints points = ravelin::utf8_to_codepoints(label);
  if (ravelin_test::punycode_encode_reference(points) != encoded ||
      ravelin_test::punycode_encode_with_sorted_encoder(points) != encoded) {
    return "the reference or the sorted encoder disagrees on " + hex(label);
  }
  try {
    const std::string decoded = ravelin::punycode_decode_label_fallback(encoded);
    if (decoded != label) return "encode then decode changed " + hex(label);
  } catch (const RavelinError& e) {
    if (encoded.size() > 1024 && e.code() == ErrorCode::label_length_limit) return "";
    return "decoding the encoder's " + hex(encoded) + " raised " +
           ravelin::error_code_name(e.code());
  }
  return "";
}

inline std::string check_punycode_encode(const std::uint8_t* data, std::size_t size) {
  for (const std::string& label : texts(data, size)) {
    const std::string failure = check_encode_label(label);
    if (!failure.empty()) return failure;
  }
  return "";
}

// The decoder against the plain reference decoder: the same code points or
// the same failure, and the same from the padded form the host pipeline
// calls, given exactly the room it asks for.
inline std::string check_decoder_agrees(const std::string& label) {
  std::string expected;
  try {
    expected = ravelin::codepoints_to_utf8(ravelin_test::punycode_decode_reference(label));
  } catch (const RavelinError& e) {
    expected = std::string("error ") + ravelin::error_code_name(e.code());
  }
  std::string got;
  std::vector<std::uint32_t> room(label.size() - ravelin::ace_prefix_length +
                                  ravelin::punycode_decode_padding);
  std::size_t count = 0;
  ravelin::ErrorCode error{};
  if (ravelin::try_punycode_decode_points_padded(label.data(), label.size(), room.data(), count,
                                                 error)) {
    got = ravelin::codepoints_to_utf8(room.data(), count);
  } else {
    got = std::string("error ") + ravelin::error_code_name(error);
  }
  if (got != expected) return "decoder gave " + hex(got) + ", the reference " + hex(expected);
  return "";
}

inline std::string check_decode_label(const std::string& label) {
  if (ravelin::starts_with_xn_prefix(label)) {
    const std::string failure = check_decoder_agrees(label);
    if (!failure.empty()) return failure + " for " + hex(label);
  }
  std::string decoded;
  try {
    decoded = ravelin::punycode_decode_label_fallback(label);
  } catch (const RavelinError& e) {
    if (!ravelin::starts_with_xn_prefix(label)) return "decoder raised on an unprefixed label";
    if (!decoder_code(e.code())) {
      return "decoder raised " + std::string(ravelin::error_code_name(e.code()));
    }
    return "";
  }
  if (!ravelin::starts_with_xn_prefix(label)) {
    return decoded == label ? "" : "unprefixed label changed by the decoder";
  }
  if (decoded.empty()) return "decoder returned nothing for " + hex(label);
  if (reference_utf8_error(decoded) != -1) return "decoder returned malformed UTF-8";
  // The decoded text, re-encoded, decodes to itself again.
  if (ravelin::has_non_ascii(decoded)) {
    const std::string failure = check_encode_label(decoded);
    if (!failure.empty()) return failure + " (decoded from " + hex(label) + ")";
  }
  return "";
}

inline std::string check_punycode_decode(const std::uint8_t* data, std::size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  // Most inputs worth decoding carry the prefix; try them with and without.
  for (const std::string& label : {raw, "xn--" + raw, "XN--" + raw}) {
    const std::string failure = check_decode_label(label);
    if (!failure.empty()) return failure;
  }
  return "";
}

// ---------------------------------------------------------------- Domains

// Every code domain processing may raise: all but looks_like_url (raised by
// the routines), invalid_unicode_code_point and empty_domain_label (which
// valid input never reaches) and backend_failure.
inline bool domain_code(ErrorCode code) {
  return code_in(code, {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21});
}

inline std::string lower_ace_prefixes(const std::string& name) {
  std::string out = name;
  std::size_t start = 0;
  while (start <= out.size()) {
    std::size_t dot = out.find('.', start);
    if (dot == std::string::npos) dot = out.size();
    if (ravelin::starts_with_xn_prefix(out.substr(start, dot - start))) {
      out[start] = 'x';
      out[start + 1] = 'n';
    }
    start = dot + 1;
  }
  return out;
}

// An independent reading of the URL shape: '/', '?', '#' or '@' anywhere, or
// an ASCII letter, then letters, digits, '+', '-' or '.', then ':'.
inline bool reference_looks_like_url(const std::string& text) {
  if (text.find_first_of("/?#@") != std::string::npos) return true;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const auto letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  if (!letter(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

inline std::string check_domain_text(const std::string& text) {
  const ravelin::LabelBackend backend =
      ravelin::select_label_backend(ravelin::BackendPreference::automatic);
  if (ravelin::looks_like_url_input(text) != reference_looks_like_url(text)) {
    return "looks_like_url_input disagrees with the reference for " + hex(text);
  }
  for (int flags = 0; flags < 4; ++flags) {
    const bool strict = flags & 1;
    const bool verify = flags & 2;
    const std::string where = std::string(" (strict ") + (strict ? "on" : "off") + ", lengths " +
                              (verify ? "on" : "off") + ") for " + hex(text);
    // The transform never changes which names fail, nor why.
    int outcome[3];
    for (int t = 0; t < 3; ++t) {
      try {
        const ravelin_test::ParsedDomain parsed = ravelin_test::validate_and_parse_domain(
            text, backend, strict, verify, static_cast<ravelin::DomainTransform>(t));
        outcome[t] = -1;
        if (parsed.labels.empty()) return "no labels" + where;
      } catch (const RavelinError& e) {
        if (!domain_code(e.code())) {
          return "validation raised " + std::string(ravelin::error_code_name(e.code())) + where;
        }
        outcome[t] = static_cast<int>(e.code());
      }
    }
    if (outcome[0] != outcome[1] || outcome[0] != outcome[2]) {
      return "the transform changed the validation outcome" + where;
    }

    const ravelin::PunycodeService service(strict, verify);
    std::string encoded;
    bool encoded_ok = false;
    try {
      encoded = service.encode_domain(text);
      encoded_ok = true;
    } catch (const RavelinError& e) {
      if (static_cast<int>(e.code()) != outcome[1]) return "encode_domain disagrees" + where;
    }
    if (encoded_ok) {
      if (outcome[1] != -1) return "encode_domain accepted a rejected name" + where;
      if (!all_ascii(encoded)) return "encode_domain gave non-ASCII" + where;
      if (split_dots(encoded).size() != split_dots(text).size()) {
        return "encode_domain changed the label count" + where;
      }
      // Encoding then decoding gives the name back, unless it already held
      // an "xn--" label or a label too long to decode once encoded. With the
      // DNS lengths on, an encoded name may pass the limits its Unicode form
      // met and still break them as ASCII (a 67-byte "xn--" label is fine
      // when encoding but over 63 bytes when decoding), so that case is left
      // out.
      bool round_trip = strict && !verify;
      for (const std::string& label : split_dots(text)) {
        if (all_ascii(label) && ravelin::starts_with_xn_prefix(label)) round_trip = false;
      }
      for (const std::string& label : split_dots(encoded)) {
        if (label.size() > 1024) round_trip = false;
      }
      if (round_trip) {
        try {
          if (service.decode_domain(encoded) != text) return "decode(encode) changed" + where;
        } catch (const RavelinError& e) {
          return "decode(encode) raised " + std::string(ravelin::error_code_name(e.code())) +
                 where;
        }
      }
    }

    std::string decoded;
    bool decoded_ok = false;
    try {
      decoded = service.decode_domain(text);
      decoded_ok = true;
    } catch (const RavelinError& e) {
      if (static_cast<int>(e.code()) != outcome[2]) return "decode_domain disagrees" + where;
    }
    if (decoded_ok) {
      if (outcome[2] != -1) return "decode_domain accepted a rejected name" + where;
      if (reference_utf8_error(decoded) != -1) return "decode_domain gave bad UTF-8" + where;
      // Under strict rules an accepted "xn--" label is the encoder's own
      // output, so an ASCII name comes back with only its prefixes lowered.
      // The hyphen rule holds for the "xn--" form, not for its decoded text
      // ("xn----..." may decode to "-ü"), so that text may fail on its own.
      bool round_trip = strict && !verify && all_ascii(text);
      for (const std::string& label : split_dots(decoded)) {
        if (label.size() > 1024) round_trip = false;
      }
      if (round_trip) {
        try {
          if (service.encode_domain(decoded) != lower_ace_prefixes(text)) {
            return "encode(decode) changed" + where;
          }
        } catch (const RavelinError& e) {
          if (e.code() != ErrorCode::domain_label_hyphen) {
            return "encode(decode) raised " + std::string(ravelin::error_code_name(e.code())) +
                   where;
          }
        }
      }
    }
  }
  return "";
}

inline std::string check_domain(const std::uint8_t* data, std::size_t size) {
  for (const std::string& text : texts(data, size)) {
    const std::string failure = check_domain_text(text);
    if (!failure.empty()) return failure;
  }
  return "";
}

// ---------------------------------------------------------------- NFC

// NFC the plain way, always the full path: decompose, order by insertion,
// compose. No quick check and no linear ordering, so the library's short cuts
// are tested against it.
template <class Tables>
CodePoints reference_nfc(const CodePoints& input) {
  CodePoints buffer;
  for (const std::uint32_t cp : input) {
    const std::uint32_t s = cp - 0xAC00;
    if (s < 11172) {
      buffer.push_back(0x1100 + s / 588);
      buffer.push_back(0x1161 + (s % 588) / 28);
      if (s % 28 != 0) buffer.push_back(0x11A7 + s % 28);
      continue;
    }
    std::uint32_t length = 0;
    const std::uint32_t* d = Tables::canonical_decomposition(cp, length);
    if (d != nullptr) {
      buffer.insert(buffer.end(), d, d + length);
    } else {
      buffer.push_back(cp);
    }
  }
  for (std::size_t i = 1; i < buffer.size(); ++i) {
    const std::uint32_t x = buffer[i];
    const std::uint8_t cx = Tables::combining_class(x);
    if (cx == 0) continue;
    std::size_t j = i;
    while (j > 0 && Tables::combining_class(buffer[j - 1]) > cx) {
      buffer[j] = buffer[j - 1];
      --j;
    }
    buffer[j] = x;
  }
  CodePoints result;
  bool have_starter = false;
  std::size_t starter = 0;
  std::uint8_t last = 0;
  for (const std::uint32_t cp : buffer) {
    const std::uint8_t o = Tables::combining_class(cp);
    if (have_starter && (last == 0 || last < o)) {
      std::uint32_t u = ravelin::hangul_compose(result[starter], cp);
      if (u == 0) u = Tables::canonical_compose(result[starter], cp);
      if (u != 0) {
        result[starter] = u;
        continue;
      }
    }
    if (o == 0) {
      have_starter = true;
      starter = result.size();
    }
    result.push_back(cp);
    last = o;
  }
  return result;
}

template <class Tables>
bool quick_check_yes(const CodePoints& input) {
  std::uint8_t previous = 0;
  for (const std::uint32_t cp : input) {
    const std::uint8_t c = Tables::combining_class(cp);
    if (c != 0 && c < previous) return false;
    if (Tables::nfc_quick_check(cp) != ravelin::QuickCheck::Yes) return false;
    previous = c;
  }
  return true;
}

template <class Tables>
std::string check_nfc_points(const CodePoints& input, const char* version) {
  const CodePoints out = ravelin::nfc<Tables>(input);
  const std::string where = std::string(" under ") + version + " for " + hex(input);
  if (out != reference_nfc<Tables>(input)) return "nfc differs from the plain algorithm" + where;
  if (ravelin::nfc<Tables>(out) != out) return "nfc is not idempotent" + where;
  if (quick_check_yes<Tables>(input) && out != input) {
    return "quick check said NFC, the full algorithm disagrees" + where;
  }
  return "";
}

// Three bytes per code point, taken modulo 0x110000, with values past
// U+10FFFF now and then; then the alphabet reading, dense in marks.
inline std::string check_nfc(const std::uint8_t* data, std::size_t size) {
  CodePoints wide;
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    const std::uint32_t v = std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 | data[i + 2];
    wide.push_back(data[i] == 0xFF ? 0x110000 + data[i + 2] : v % 0x110000);
  }
  for (const CodePoints& input : {wide, alphabet_points(data, size)}) {
    for (std::size_t v = 0; v < ravelin::unicode_version_count(); ++v) {
      const ravelin::UnicodeVersion version = ravelin::unicode_version_at(v);
      const std::string failure = ravelin::with_unicode_tables(
          version, std::string("unknown version"), [&input, version](auto tables) {
            return check_nfc_points<decltype(tables)>(input,
                                                      ravelin::unicode_version_string(version));
          });
      if (!failure.empty()) return failure;
    }
  }
  return "";
}

// ---------------------------------------------------------------- Hosts

inline std::string describe(const ravelin::NormalizeOptions& o) {
  std::ostringstream out;
  out << " (version " << ravelin::unicode_version_string(o.version) << ", hyphens " << o.check_hyphens
      << ", std3 " << o.use_std3_ascii_rules << ", lengths " << o.verify_dns_length
      << ", url " << o.url_rules << ")";
  return out.str();
}

// A normalised host is ASCII, passes its own length rules and normalises to
// itself again, except where an "xn--" label is longer than the decoder
// takes (max_label_bytes).
// Whether every "xn--" label of a normalised host fits the decoder, so that
// the host can be read again.
inline bool again_decodable(const std::string& ascii) {
  for (const std::string& label : split_dots(ascii)) {
    if (label.compare(0, 4, "xn--") == 0 && label.size() > ravelin::max_label_bytes) return false;
  }
  return true;
}

inline std::string check_host_result(const std::string& host,
                                     const ravelin::NormalizeOptions& options,
                                     const ravelin::NormalizeResult& result) {
  const std::string where = describe(options) + " for " + hex(host);
  if (!result.ok) return result.value.empty() ? "" : "a failed result with a value" + where;
  if (result.value.empty() || !all_ascii(result.value)) {
    return "normalised to " + hex(result.value) + where;
  }
  std::string body = result.value;
  if (body.back() == '.') body.pop_back();
  for (const std::string& label : split_dots(body)) {
    if (label.empty() && !options.allows_empty_labels()) {
      return "empty label in " + result.value + where;
    }
    if (options.verify_dns_length && label.size() > 63) return "label over 63 bytes" + where;
  }
  if (options.verify_dns_length && body.size() > 253) return "name over 253 bytes" + where;
  if (!again_decodable(result.value)) return "";
  const ravelin::NormalizeResult again = ravelin::host_normalize_one(result.value, options);
  if (!again.ok) return "the result " + result.value + " fails again" + where;
  if (again.ok && again.value != result.value) {
    return "not idempotent: " + result.value + " -> " + again.value + where;
  }
  return "";
}

// A reason is given exactly when a host is rejected; the Unicode form is
// rejected exactly when the ASCII form is, for the same reason; each form
// normalises to the same ASCII; host_check_one agrees with both.
inline std::string check_host_forms(const std::string& host,
                                    const ravelin::NormalizeOptions& options,
                                    const ravelin::NormalizeResult& ascii) {
  const std::string where = describe(options) + " for " + hex(host);
  if (ascii.ok != (ascii.error == ravelin::HostError::none)) {
    return "a reason given with an accepted host, or none with a rejected one" + where;
  }
  const ravelin::NormalizeResult unicode =
      ravelin::host_to_unicode_one(host.data(), host.size(), options);
  if (unicode.ok != ascii.ok || unicode.error != ascii.error ||
      unicode.error_label != ascii.error_label || unicode.type != ascii.type) {
    return "ToUnicode and ToASCII disagree on rejection" + where;
  }
  if (!unicode.ok && !unicode.value.empty()) return "a failed ToUnicode with a value" + where;
  const ravelin::HostForms forms = ravelin::host_check_one(host.data(), host.size(), options);
  if (forms.ok != ascii.ok || forms.error != ascii.error ||
      forms.error_label != ascii.error_label || forms.ascii != ascii.value ||
      forms.unicode != unicode.value) {
    return "host_check_one disagrees with the two forms" + where;
  }
  if (!ascii.ok) return "";
  const ravelin::NormalizeResult from_unicode = ravelin::host_normalize_one(unicode.value, options);
  if (!from_unicode.ok || from_unicode.value != ascii.value) {
    return "the Unicode form " + hex(unicode.value) + " does not normalise alike" + where;
  }
  if (again_decodable(ascii.value)) {
    const ravelin::NormalizeResult from_ascii =
        ravelin::host_to_unicode_one(ascii.value.data(), ascii.value.size(), options);
    if (!from_ascii.ok || from_ascii.value != unicode.value) {
      return "the ASCII form " + ascii.value + " has another Unicode form" + where;
    }
  }
  return "";
}

inline std::string check_host_text(const std::string& host) {
  for (const ravelin::UnicodeVersion version : ravelin_test::every_unicode_version()) {
    ravelin::NormalizeResult results[16];
    for (int flags = 0; flags < 16; ++flags) {
      const ravelin::NormalizeOptions options{(flags & 1) != 0, (flags & 2) != 0,
                                              (flags & 4) != 0, version, (flags & 8) != 0};
      const ravelin::NormalizeResult r = ravelin::host_normalize_one(host, options);
      std::string failure = check_host_result(host, options, r);
      if (!failure.empty()) return failure;
      const ravelin::NormalizeResult general =
          ravelin_test::host_normalize_reference(host, options);
      if (general.ok != r.ok || general.value != r.value || general.error != r.error ||
          general.error_label != r.error_label || general.type != r.type) {
        return "the library and the reference pipeline disagree" + describe(options) + " for " +
               hex(host);
      }
      failure = check_host_forms(host, options, r);
      if (!failure.empty()) return failure;
      results[flags] = r;
    }
    // Every UTS #46 flag only adds reasons to fail: a host accepted under
    // some flags is accepted, with the same value, under any subset of them
    // with the same URL rules (which read some hosts otherwise).
    for (int flags = 0; flags < 16; ++flags) {
      if (!results[flags].ok) continue;
      for (int subset = 0; subset < 16; ++subset) {
        if ((subset & flags) != subset || (subset & 8) != (flags & 8)) continue;
        if (!results[subset].ok || results[subset].value != results[flags].value) {
          return std::string("a flag changed an accepted result, version ") +
                 ravelin::unicode_version_string(version) + ", flags " + std::to_string(flags) +
                 " vs " + std::to_string(subset) + " for " + hex(host);
        }
      }
    }
  }
  const ravelin::NormalizeOptions unknown{false, false, false,
                                          ravelin_test::unknown_unicode_version};
  if (ravelin::host_normalize_one(host, unknown).ok) return "an unknown version accepted a host";
  return "";
}

// The skeleton and the safe display form reject exactly the hosts ToUnicode
// rejects, for the same reason. The display form is the same host (it
// normalises to the same ASCII form) and is the Unicode form exactly when no
// label is kept; level high keeps every label that moderate keeps; the
// skeleton is that of the Unicode form.
inline std::string check_host_security(const std::string& host,
                                       const ravelin::NormalizeOptions& options) {
  const std::string where = describe(options) + " for " + hex(host);
  const ravelin::NormalizeResult unicode =
      ravelin::host_to_unicode_one(host.data(), host.size(), options);
  // Buffers left dirty on purpose: a form that is the text must not be read
  // from them.
  std::string form = "\x01";
  std::string display = "\x02";
  std::string skeleton = "\x03";
  ravelin::DisplayRule rule = ravelin::DisplayRule::none;
  const ravelin::HostOutcome shown =
      ravelin::host_to_display_into(host.data(), host.size(), options, form, display, rule);
  const ravelin::HostOutcome skeletal =
      ravelin::host_skeleton_into(host.data(), host.size(), options, form, skeleton);
  for (const ravelin::HostOutcome* outcome : {&shown, &skeletal}) {
    if (outcome->ok != unicode.ok || outcome->error != unicode.error ||
        outcome->error_label != unicode.error_label) {
      return "skeleton or display and ToUnicode disagree on rejection" + where;
    }
  }
  if (!unicode.ok) return "";
  const std::string& display_text = shown.unicode_is_text ? host : display;
  if ((rule == ravelin::DisplayRule::none) != (display_text == unicode.value)) {
    return "display " + hex(display_text) + " and rule " + ravelin::display_rule_name(rule) +
           " disagree" + where;
  }
  const ravelin::NormalizeResult ascii = ravelin::host_normalize_one(host, options);
  std::string from_ascii;
  bool from_ascii_is_text = true;
  ravelin::safe_display(unicode.value.data(), unicode.value.size(), options.version, from_ascii,
                        from_ascii_is_text, ascii.value.data(), ascii.value.size());
  if ((from_ascii_is_text ? unicode.value : from_ascii) != display_text) {
    return "the display form from the ASCII form " + hex(from_ascii) + " differs from " +
           hex(display_text) + where;
  }
  // Level high keeps every label that moderate keeps, in the same xn-- form.
  std::string high;
  bool high_is_text = true;
  ravelin::safe_display(unicode.value.data(), unicode.value.size(), options.version, high,
                        high_is_text, nullptr, 0, ravelin::DisplayLevel::high);
  const std::vector<std::string> unicode_labels = split_dots(unicode.value);
  const std::vector<std::string> moderate_labels = split_dots(display_text);
  const std::vector<std::string> high_labels = split_dots(high_is_text ? unicode.value : high);
  if (moderate_labels.size() != unicode_labels.size() ||
      high_labels.size() != unicode_labels.size()) {
    return "the display forms have other labels than the Unicode form" + where;
  }
  for (std::size_t i = 0; i < unicode_labels.size(); ++i) {
    if (moderate_labels[i] != unicode_labels[i] && high_labels[i] != moderate_labels[i]) {
      return "level high shows label " + hex(unicode_labels[i]) + " that moderate keeps" + where;
    }
  }
  if (again_decodable(ascii.value)) {
    const ravelin::NormalizeResult again = ravelin::host_normalize_one(display_text, options);
    if (!again.ok || again.value != ascii.value) {
      return "the display form " + hex(display_text) + " is another host" + where;
    }
  }
  std::string expected;
  if (!ravelin::text_skeleton(unicode.value.data(), unicode.value.size(), options.version,
                              expected) ||
      expected != (skeletal.unicode_is_text ? host : skeleton)) {
    return "the skeleton is not that of the Unicode form" + where;
  }
  return "";
}

// The byte verdict and lowering read in overlapping pieces: on the fuzzer's
// own buffer, sized exactly, the address sanitiser sees any read past either
// end that a string's spare capacity would hide. Both must match their
// byte-at-a-time forms.
inline std::string check_ascii_bytes(const std::uint8_t* data, std::size_t size) {
  const char* const text = reinterpret_cast<const char*>(data);
  for (int flags = 0; flags < 4; ++flags) {
    const ravelin::AsciiHostRules rules{(flags & 1) != 0, (flags & 2) != 0};
    if (ravelin::ascii_host_verdict(text, size, rules) !=
        ravelin::ascii_host_verdict_scalar(text, size, rules)) {
      return "the vector and scalar byte verdicts disagree, flags " + std::to_string(flags) +
             " for " + hex(std::string(text, size));
    }
  }
  std::vector<char> lowered(size);
  ravelin::lower_ascii(text, size, lowered.data());
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = data[i];
    if (static_cast<unsigned char>(lowered[i]) != (c >= 'A' && c <= 'Z' ? c + 0x20 : c)) {
      return "lower_ascii changed byte " + std::to_string(i) + " of " +
             hex(std::string(text, size));
    }
  }
  return "";
}

// A URL's host is a non-empty part of the URL, and a plain host found in one
// is found again once put back into "http://" and "/".
inline std::string check_url_host(const std::string& url) {
  const std::optional<std::string_view> host = ravelin::url_host(url);
  if (!host) return "";
  if (host->empty() || host->data() < url.data() ||
      host->data() + host->size() > url.data() + url.size()) {
    return "url_host gave no part of its URL for " + hex(url);
  }
  for (const char c : *host) {
    if (static_cast<unsigned char>(c) <= 0x20 || std::string_view("/\\?#@:[]").find(c) !=
                                                     std::string_view::npos) {
      return "";
    }
  }
  const std::string again = "http://" + std::string(*host) + "/";
  const std::optional<std::string_view> found = ravelin::url_host(again);
  if (!found || *found != *host) return "url_host does not find its own host in " + hex(again);
  return "";
}

inline std::string check_host(const std::uint8_t* data, std::size_t size) {
  const std::string failure = check_ascii_bytes(data, size);
  if (!failure.empty()) return failure;
  for (const std::string& text : texts(data, size)) {
    std::string failure = check_host_text(text);
    if (failure.empty()) failure = check_url_host(text);
    for (const ravelin::UnicodeVersion version : ravelin_test::every_unicode_version()) {
      for (const bool strict : {false, true}) {
        const ravelin::NormalizeOptions options{strict, strict, strict, version};
        if (failure.empty()) failure = check_host_security(text, options);
      }
    }
    if (!failure.empty()) return failure;
  }
  return "";
}

// ---------------------------------------------------------------- IP addresses

inline bool is_ipv6_reason(ravelin::HostError error) {
  using ravelin::HostError;
  for (const HostError e :
       {HostError::ipv6_invalid_compression, HostError::ipv6_too_many_pieces,
        HostError::ipv6_multiple_compression, HostError::ipv6_invalid_code_point,
        HostError::ipv6_too_few_pieces, HostError::ipv4_in_ipv6_too_many_pieces,
        HostError::ipv4_in_ipv6_invalid_code_point, HostError::ipv4_in_ipv6_out_of_range_part,
        HostError::ipv4_in_ipv6_too_few_parts}) {
    if (error == e) return true;
  }
  return false;
}

// A serialised IPv4 address ends in a number, reads back as the same
// address, is written again alike, and reads alike as the IPv4 tail of an
// IPv6 address.
inline std::string check_ipv4_round_trip(std::uint32_t address, const std::string& from) {
  std::string serialised;
  ravelin::serialize_ipv4(address, serialised);
  if (!ravelin::ends_in_a_number(serialised)) return serialised + " does not end in a number" + from;
  std::uint32_t again = 0;
  std::size_t part = 0;
  if (ravelin::parse_ipv4(serialised, again, part) != ravelin::HostError::none || again != address) {
    return serialised + " does not read back" + from;
  }
  std::string rewritten;
  ravelin::serialize_ipv4(again, rewritten);
  if (rewritten != serialised) return serialised + " is written again as " + rewritten + from;
  ravelin::Ipv6Address mapped{};
  if (ravelin::parse_ipv6("::ffff:" + serialised, mapped) != ravelin::HostError::none ||
      mapped[5] != 0xFFFF || ((std::uint32_t{mapped[6]} << 16) | mapped[7]) != address) {
    return "::ffff:" + serialised + " does not read as the same tail" + from;
  }
  return "";
}

// A serialised IPv6 address is bracketed, reads back from between its
// brackets as the same address and is written again alike.
inline std::string check_ipv6_round_trip(const ravelin::Ipv6Address& address,
                                         const std::string& from) {
  std::string serialised;
  ravelin::serialize_ipv6(address, serialised);
  if (serialised.size() < 4 || serialised.front() != '[' || serialised.back() != ']') {
    return "IPv6 written as " + serialised + from;
  }
  ravelin::Ipv6Address again{};
  if (ravelin::parse_ipv6(serialised.substr(1, serialised.size() - 2), again) !=
          ravelin::HostError::none ||
      again != address) {
    return serialised + " does not read back" + from;
  }
  std::string rewritten;
  ravelin::serialize_ipv6(again, rewritten);
  if (rewritten != serialised) return serialised + " is written again as " + rewritten + from;
  return "";
}

// The bytes parsed as either kind of address: a failure gives a reason of
// its parser (and an IPv4 one the part at fault), a success round-trips and
// an IPv4 one ends in a number.
// The leading bytes read as addresses round-trip too, so that the writers
// see the zero runs and values the fuzzer picks.
inline std::string check_ip_address(const std::uint8_t* data, std::size_t size) {
  using ravelin::HostError;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string from = " from " + hex(text);
  std::uint32_t ipv4 = 0;
  std::size_t part = 99;
  const HostError ipv4_error = ravelin::parse_ipv4(text, ipv4, part);
  if (ipv4_error == HostError::none) {
    if (part != 0) return "a part at fault given with an accepted address" + from;
    // Its last part is a number, so the host must end in one.
    if (!ravelin::ends_in_a_number(text)) return "an address that does not end in a number" + from;
    const std::string failure = check_ipv4_round_trip(ipv4, from);
    if (!failure.empty()) return failure;
  } else if (ipv4_error == HostError::ipv4_too_many_parts) {
    if (part != 0) return "a part given with too many parts" + from;
  } else if (ipv4_error != HostError::ipv4_non_numeric_part &&
             ipv4_error != HostError::ipv4_out_of_range_part) {
    return std::string("parse_ipv4 gave ") + ravelin::host_error_name(ipv4_error) + from;
  } else if (part < 1 || part > 4) {
    return "parse_ipv4 blamed part " + std::to_string(part) + from;
  }

  ravelin::Ipv6Address ipv6{};
  const HostError ipv6_error = ravelin::parse_ipv6(text, ipv6);
  if (ipv6_error == HostError::none) {
    const std::string failure = check_ipv6_round_trip(ipv6, from);
    if (!failure.empty()) return failure;
  } else if (!is_ipv6_reason(ipv6_error)) {
    return std::string("parse_ipv6 gave ") + ravelin::host_error_name(ipv6_error) + from;
  }

  if (size >= 16) {
    ravelin::Ipv6Address chosen{};
    for (std::size_t i = 0; i < 8; ++i) {
      chosen[i] = static_cast<std::uint16_t>((data[2 * i] << 8) | data[2 * i + 1]);
    }
    const std::uint32_t first = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                (std::uint32_t{data[2]} << 8) | data[3];
    std::string failure = check_ipv4_round_trip(first, from);
    if (failure.empty()) failure = check_ipv6_round_trip(chosen, from);
    if (!failure.empty()) return failure;
  }
  return "";
}

// The lookalike index against the plain scan of all its targets: the same
// target, kind and distance for any host. The targets hold every kind of
// label the index treats apart: Unicode, xn--, a common word, short, with
// pairs of letters that fold ("rn"), digits and hyphens.
inline std::string check_lookalike(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> targets = {
      "paypal.com", "bücher.de", "mail.ru",      "xn--80ak6aa92e.com", "amazon.co.uk",
      "t-mobile.de", "ebay.com", "barnesandnoble.com", "0range.fr",   "www.google.com"};
  static const std::vector<std::string> words = {"login", "my", "secure", "mail", "app"};
  static const ravelin::LookalikeOptions options = [] {
    ravelin::LookalikeOptions o;
    o.host = ravelin::NormalizeOptions{false, false, false, ravelin::UnicodeVersion::v17_0_0,
                                       true};
    return o;
  }();
  static const ravelin::LookalikeIndex index(targets, words, ravelin::SuffixList::builtin(),
                                             options);
  static const auto sites = ravelin_test::scan_sites(targets, options);
  const std::string host(reinterpret_cast<const char*>(data), size);
  const ravelin::LookalikeMatch got = index.match(host.data(), host.size());
  const ravelin::LookalikeMatch want = ravelin_test::scan_match(host, sites, words, options);
  if (got.found != want.found || got.target != want.target || got.kind != want.kind ||
      got.distance != want.distance) {
    auto describe = [](const ravelin::LookalikeMatch& m) {
      return m.found ? std::string(ravelin::lookalike_kind_name(m.kind)) + " of target " +
                           std::to_string(m.target)
                     : std::string("no match");
    };
    return "index " + describe(got) + ", scan " + describe(want) + " from " + hex(host);
  }
  return "";
}

}  // namespace ravelin_fuzz
