#include "support/idna_test_file.hpp"

#include <cstdint>
#include <fstream>
#include <string_view>

#include "core/utf8.hpp"

namespace ravelin_test {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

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
    if (column.compare(i, 2, "\\u") == 0) {
      if (column.size() < i + 6 || !hex_value(column.substr(i + 2, 4), cp)) return false;
      i += 6;
    } else if (column.compare(i, 3, "\\x{") == 0) {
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
bool read_text_or(std::string_view column, const std::string& inherited, std::string& out) {
  bool surrogate = false;
  if (column.empty()) {
    out = inherited;
    return true;
  }
  return read_text(column, out, surrogate);
}

bool read_status_or(std::string_view column, const std::vector<std::string>& inherited,
                    std::vector<std::string>& out) {
  if (column.empty()) {
    out = inherited;
    return true;
  }
  return read_status(column, out);
}

bool read_line(std::string_view text, IdnaTestLine& line) {
  const std::string_view data = text.substr(0, text.find('#'));
  std::string_view column[7];
  std::size_t start = 0;
  for (int k = 0; k < 7; ++k) {
    const std::size_t semicolon = data.find(';', start);
    if ((semicolon == std::string_view::npos) != (k == 6)) return false;
    column[k] = trimmed(data.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  std::string transitional;
  std::vector<std::string> transitional_status;
  return !column[0].empty() && read_text(column[0], line.source, line.source_has_surrogate) &&
         read_text_or(column[1], line.source, line.to_unicode) &&
         read_status_or(column[2], {}, line.to_unicode_status) &&
         read_text_or(column[3], line.to_unicode, line.to_ascii_n) &&
         read_status_or(column[4], line.to_unicode_status, line.to_ascii_n_status) &&
         read_text_or(column[5], line.to_ascii_n, transitional) &&
         read_status_or(column[6], line.to_ascii_n_status, transitional_status);
}

}  // namespace

bool read_idna_test_file(const std::string& path, std::vector<IdnaTestLine>& lines,
                         std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  lines.clear();
  std::string text;
  for (std::size_t number = 1; std::getline(file, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (trimmed(text).empty() || trimmed(text).front() == '#') continue;
    IdnaTestLine line;
    line.line_number = number;
    if (!read_line(text, line)) {
      error = path + ":" + std::to_string(number) + " does not follow the file's format";
      return false;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace ravelin_test
