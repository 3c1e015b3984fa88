/*
 * Reads a semicolon-separated IDNA test file into one IdnaTestLine per data line. Each line is cut
 * at '#', split into seven columns, unescaped, and its blank columns are filled from earlier ones.
 * When the header names a version below 16.0.0, the mapping table in the same folder is loaded
 * before the first test line is parsed, and the status codes of each line are then rewritten from
 * what that table says about the line's result text. Malformed input stops the reading with the
 * path and line number in error.
 */
#include "support/idna_test_file.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "core/errors.hpp"
#include "core/utf8.hpp"
#include "support/versions.hpp"

namespace ravelin_test {

namespace {

// The result is a view into text, so the text must outlive it. Only spaces and tabs are stripped;
// a blank column comes back empty, which the callers take as inherit.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Six digits at most keep value within 0xFFFFFF, so the multiplication cannot overflow. Surrogates
// pass, and value may have been written even when the result is false.
bool hex_value(std::string_view digits, std::uint32_t& value) {
  if (digits.empty() || digits.size() > 6) return false;
  value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value <= 0x10FFFF;
}

bool is_surrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// A string column: "" is the empty string, anything else is unescaped. A
// blank column is handled by the caller, which knows what it inherits.
bool read_text(std::string_view column, std::string& out, bool& has_surrogate) {
  out.clear();
  has_surrogate = false;
  if (column == "\"\"") return true;
  for (std::size_t i = 0; i < column.size();) {
    if (column[i] != '\\') {
      out.push_back(column[i++]);
      continue;
    }
    std::uint32_t cp;
    // Exactly four digits follow, and two escapes for a surrogate pair are not joined: each half
    // is appended by itself and sets has_surrogate.
    if (column.compare(i, 2, "\\u") == 0) {
      if (column.size() < i + 6 || !hex_value(column.substr(i + 2, 4), cp)) return false;
      i += 6;
    } else if (column.compare(i, 3, "\\x{") == 0) {
      // For "\x{1F600}" at i = 0 the brace is at 8, so five digits are read from 3 and i moves on
      // to 9.
      const std::size_t close = column.find('}', i);
      if (close == std::string_view::npos || !hex_value(column.substr(i + 3, close - i - 3), cp)) {
        return false;
      }
      i = close + 1;
    } else {
      return false;
    }
    has_surrogate = has_surrogate || is_surrogate(cp);
    ravelin::append_utf8(out, cp);
  }
  return true;
}

// "[B1, V6]" gives B1 and V6, and "[]" gives an empty list. An empty entry between commas is
// refused.
bool read_status(std::string_view column, std::vector<std::string>& out) {
  out.clear();
  if (column.size() < 2 || column.front() != '[' || column.back() != ']') return false;
  const std::string_view inside = trimmed(column.substr(1, column.size() - 2));
  if (inside.empty()) return true;
  for (std::size_t start = 0;;) {
    const std::size_t comma = inside.find(',', start);
    const std::string_view code = trimmed(inside.substr(start, comma - start));
    if (code.empty()) return false;
    out.emplace_back(code);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// A blank column takes the value of the column it inherits from.
bool read_text_or(std::string_view column, const std::string& inherited, std::string& out,
                  bool& has_surrogate) {
  // An inherited value reports no surrogate here, even if the text it came from had one.
  has_surrogate = false;
  if (column.empty()) {
    out = inherited;
    return true;
  }
  return read_text(column, out, has_surrogate);
}

bool read_text_or(std::string_view column, const std::string& inherited, std::string& out) {
  bool surrogate = false;
  return read_text_or(column, inherited, out, surrogate);
}

bool read_status_or(std::string_view column, const std::vector<std::string>& inherited,
                    std::vector<std::string>& out) {
  // Blank and "[]" differ: blank copies the inherited codes, while "[]" states that there are
  // none.
  if (column.empty()) {
    out = inherited;
    return true;
  }
  return read_status(column, out);
}

// The statuses of IdnaMappingTable.txt as far as they decide how an older
// file's V6 reads.
enum class Status : std::uint8_t { valid, std3_valid, std3_mapped, other };
using StatusTable = std::vector<Status>;

bool read_statuses(const std::string& path, StatusTable& statuses, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  // One entry for each value hex_value accepts, so the fill loop below stays in bounds. Code
  // points the table does not list stay other.
  statuses.assign(0x110000, Status::other);
  std::string text;
  for (std::size_t number = 1; std::getline(file, text); ++number) {
    const std::string_view data = trimmed(std::string_view(text).substr(0, text.find('#')));
    if (data.empty()) continue;
    // With no semicolon, name stays empty and the line is refused. With only one, second is npos
    // and name runs to the end of the data.
    const std::size_t first = data.find(';');
    const std::size_t second = data.find(';', first + 1);
    const std::string_view range = trimmed(data.substr(0, first));
    const std::string_view name =
        first == std::string_view::npos ? std::string_view()
                                        : trimmed(data.substr(first + 1, second - first - 1));
    const std::size_t dots = range.find("..");
    std::uint32_t low;
    std::uint32_t high;
    // A single code point is read as both ends of its range. The order of the tests matters: low
    // and high are compared only after both were read.
    if (!hex_value(range.substr(0, dots), low) ||
        !hex_value(dots == std::string_view::npos ? range.substr(0, dots) : range.substr(dots + 2),
                   high) ||
        high < low || name.empty()) {
      error = path + ":" + std::to_string(number) + " does not follow the file's format";
      return false;
    }
    Status status = Status::other;
    if (name == "valid" || name == "deviation") {
      status = Status::valid;
    } else if (name == "disallowed_STD3_valid") {
      status = Status::std3_valid;
    } else if (name == "disallowed_STD3_mapped") {
      status = Status::std3_mapped;
    }
    for (std::uint32_t cp = low; cp <= high; ++cp) statuses[cp] = status;
  }
  return true;
}

// The labels of a source as the mapping will cut them: at U+002E and at the
// three full stops that map to it (U+3002, U+FF0E, U+FF61).
std::vector<std::string_view> source_labels(std::string_view text) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  // i also takes the value text.size(), so that the end closes the last label: "a." gives "a" and
  // an empty label, and empty text gives one empty label.
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t stop = 0;
    if (i == text.size() || text[i] == '.') {
      stop = 1;
    } else {
      for (const char* full_stop : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
        // Stepping by bytes is enough, since the lead bytes E3 and EF never occur inside another
        // UTF-8 sequence.
        if (text.compare(i, 3, full_stop) == 0) stop = 3;
      }
    }
    if (stop == 0) {
      ++i;
      continue;
    }
    labels.push_back(text.substr(start, i - start));
    i += stop;
    start = i;
  }
  return labels;
}

bool is_ace_text(std::string_view label) {
  if (label.size() < 4) return false;
  for (std::size_t i = 0; i < 2; ++i) {
    // Setting bit 0x20 folds the case, so "XN--" matches as well as "xn--".
    if ((label[i] | 0x20) != "xn"[i]) return false;
  }
  return label[2] == '-' && label[3] == '-';
}

// An older file's codes in the current numbering (see the header).
void renumber(std::vector<std::string>& codes, const IdnaTestLine& line,
              const StatusTable& statuses) {
  // Only V5 and V6 change meaning, so other lists skip the label scan.
  if (std::find(codes.begin(), codes.end(), "V5") == codes.end() &&
      std::find(codes.begin(), codes.end(), "V6") == codes.end()) {
    return;
  }
  bool std3 = false;
  bool status = false;
  const std::vector<std::string_view> sources = source_labels(line.source);
  std::string_view results = line.to_unicode;
  for (std::size_t label = 0;; ++label) {
    const std::size_t dot = results.find('.');
    // Labels of the source and the result are paired by position. A code point from a decoded
    // label never went through mapping, so std3_mapped counts there as a plain status failure, not
    // as an STD3 one.
    const bool decoded = label < sources.size() && is_ace_text(sources[label]);
    try {
      for (const std::uint32_t cp : ravelin::utf8_to_codepoints(results.substr(0, dot))) {
        switch (statuses[cp]) {
          case Status::valid:
            break;
          case Status::std3_valid:
            std3 = true;
            break;
          case Status::std3_mapped:
            (decoded ? status : std3) = true;
            break;
          case Status::other:
            status = true;
            break;
        }
      }
    } catch (const ravelin::RavelinError&) {
      // A label that is not valid UTF-8 cannot be looked up and counts as a status failure.
      status = true;
    }
    if (dot == std::string_view::npos) break;
    results.remove_prefix(dot + 1);
  }
  std::vector<std::string> renumbered;
  for (const std::string& code : codes) {
    if (code == "V5") {
      renumbered.push_back("V6");
    } else if (code == "V6") {
      // One V6 can become two codes, or V7 alone when the scan found no cause. With only STD3
      // causes, [V5, V6] becomes [V6, U1].
      if (status || !std3) renumbered.push_back("V7");
      if (std3) renumbered.push_back("U1");
    } else {
      renumbered.push_back(code);
    }
  }
  codes = std::move(renumbered);
}

bool read_line(std::string_view text, IdnaTestLine& line) {
  const std::string_view data = text.substr(0, text.find('#'));
  std::string_view column[7];
  std::size_t start = 0;
  for (int k = 0; k < 7; ++k) {
    const std::size_t semicolon = data.find(';', start);
    // Semicolons must follow the first six columns and none the seventh, so a data line has
    // exactly six.
    if ((semicolon == std::string_view::npos) != (k == 6)) return false;
    column[k] = trimmed(data.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  std::string transitional;
  std::vector<std::string> transitional_status;
  // The order matters, as each column may inherit from one filled just before: "A; a; ; ; ; ;"
  // gives to_ascii_n "a" and empty status lists. The last two columns are parsed only to check
  // their format.
  return read_text_or(column[0], std::string(), line.source, line.source_has_surrogate) &&
         read_text_or(column[1], line.source, line.to_unicode) &&
         read_status_or(column[2], {}, line.to_unicode_status) &&
         read_text_or(column[3], line.to_unicode, line.to_ascii_n) &&
         read_status_or(column[4], line.to_unicode_status, line.to_ascii_n_status) &&
         read_text_or(column[5], line.to_ascii_n, transitional) &&
         read_status_or(column[6], line.to_ascii_n_status, transitional_status);
}

}  // namespace

// If the file cannot be opened, lines keeps its old content; on a later failure it holds the lines
// read so far.
bool read_idna_test_file(const std::string& path, std::vector<IdnaTestLine>& lines,
                         std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  lines.clear();
  // The header's "Version:" line, read before the first test line decides
  // the numbering.
  constexpr std::string_view version_field = "# Version:";
  std::string version;
  bool header = true;
  StatusTable statuses;
  std::string text;
  for (std::size_t number = 1; std::getline(file, text); ++number) {
    // trimmed does not strip a carriage return, so it would otherwise stay in the last column.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (header && text.compare(0, version_field.size(), version_field) == 0) {
      version = trimmed(std::string_view(text).substr(version_field.size()));
    }
    if (trimmed(text).empty() || trimmed(text).front() == '#') continue;
    if (header) {
      header = false;
      // Without a version line the table stays empty, and the codes are kept as they stand.
      if (!version.empty() && !version_at_least(version, "16.0.0")) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        if (!read_statuses(folder + "/IdnaMappingTable.txt", statuses, error)) return false;
      }
    }
    IdnaTestLine line;
    line.line_number = number;
    if (!read_line(text, line)) {
      error = path + ":" + std::to_string(number) + " does not follow the file's format";
      return false;
    }
    if (!statuses.empty()) {
      // read_line has already copied inherited codes, so both lists need this, each exactly once:
      // a second pass would turn a V6 that came from V5 into V7 or U1.
      renumber(line.to_unicode_status, line, statuses);
      renumber(line.to_ascii_n_status, line, statuses);
    }
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace ravelin_test
