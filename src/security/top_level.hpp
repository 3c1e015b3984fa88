// The host's top-level label, which some display rules read: its last label
// that is not empty, as the Unicode form writes it.
#pragma once

#include <cstddef>
#include <cstring>

#include "unicode/tables.hpp"

namespace ravelin {
namespace security_detail {

class TopLevel {
 public:
  TopLevel(const char* host, std::size_t size) noexcept {
    std::size_t end = size;
    while (end != 0 && host[end - 1] == '.') --end;
    std::size_t start = end;
    while (start != 0 && host[start - 1] != '.') --start;
    label_ = host + start;
    size_ = end - start;
  }

  const char* data() const noexcept { return label_; }
  std::size_t size() const noexcept { return size_; }

  bool is_ascii() const noexcept {
    for (std::size_t i = 0; i < size_; ++i) {
      if (static_cast<unsigned char>(label_[i]) >= 0x80) return false;
    }
    return true;
  }

  // Whether the label is name (lower-case UTF-8); ASCII letters of the
  // label compare in either case.
  bool is(const char* name) const noexcept {
    const std::size_t length = std::strlen(name);
    if (length != size_) return false;
    for (std::size_t i = 0; i < length; ++i) {
      const auto c = static_cast<unsigned char>(label_[i]);
      const unsigned char lowered = static_cast<unsigned>(c - 'A') < 26u ? c | 0x20 : c;
      if (lowered != static_cast<unsigned char>(name[i])) return false;
    }
    return true;
  }

  // The main script of the country whose code the label is, for the
  // countries whose users type a script that whole_script_confusable and
  // ascii_lookalike would otherwise keep; false for any other label.
  bool country_script(Script& script) const noexcept {
    struct Entry {
      const char* label;
      Script script;
    };
    // The country codes, ASCII and internationalised, whose main script is
    // Cyrillic, Greek, Armenian or Georgian.
    static constexpr Entry table[] = {
        {"ru", Script::Cyrillic}, {"by", Script::Cyrillic}, {"bg", Script::Cyrillic},
        {"kz", Script::Cyrillic}, {"mk", Script::Cyrillic}, {"mn", Script::Cyrillic},
        {"rs", Script::Cyrillic}, {"ua", Script::Cyrillic},
        {"\u0440\u0444", Script::Cyrillic},               // рф
        {"\u0431\u0435\u043B", Script::Cyrillic},         // бел
        {"\u0431\u0433", Script::Cyrillic},               // бг
        {"\u049B\u0430\u0437", Script::Cyrillic},         // қаз
        {"\u043C\u043A\u0434", Script::Cyrillic},         // мкд
        {"\u043C\u043E\u043D", Script::Cyrillic},         // мон
        {"\u0441\u0440\u0431", Script::Cyrillic},         // срб
        {"\u0443\u043A\u0440", Script::Cyrillic},         // укр
        {"gr", Script::Greek},     {"\u03B5\u03BB", Script::Greek},                 // ελ
        {"am", Script::Armenian},  {"\u0570\u0561\u0575", Script::Armenian},        // հայ
        {"ge", Script::Georgian},  {"\u10D2\u10D4", Script::Georgian},              // გე
    };
    if (size_ < 2 || size_ > 6) return false;
    for (const Entry& entry : table) {
      if (is(entry.label)) {
        script = entry.script;
        return true;
      }
    }
    return false;
  }

 private:
  const char* label_;
  std::size_t size_;
};

}  // namespace security_detail
}  // namespace ravelin
