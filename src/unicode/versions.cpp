#include "unicode/versions.hpp"

#include <cstring>

#include "unicode/tables.hpp"

namespace ravelin {
namespace {

struct RegistryEntry {
  UnicodeVersion version;
  const char* text;
};

constexpr RegistryEntry registry[] = {
    {UnicodeVersion::v16_0_0, "16.0.0"},
    {UnicodeVersion::v17_0_0, "17.0.0"},
};

}  // namespace

std::size_t unicode_version_count() noexcept {
  return sizeof(registry) / sizeof(registry[0]);
}

UnicodeVersion unicode_version_at(std::size_t index) noexcept {
  return registry[index].version;
}

const char* unicode_version_string(UnicodeVersion version) noexcept {
  switch (version) {
    case UnicodeVersion::v16_0_0: return "16.0.0";
    case UnicodeVersion::v17_0_0: return "17.0.0";
  }
  return "";
}

bool unicode_version_from_string(const char* text, UnicodeVersion& out) noexcept {
  if (std::strcmp(text, "16.0.0") == 0) {
    out = UnicodeVersion::v16_0_0;
    return true;
  }
  if (std::strcmp(text, "17.0.0") == 0) {
    out = UnicodeVersion::v17_0_0;
    return true;
  }
  return false;
}

const char* table_reported_version(UnicodeVersion version) noexcept {
  switch (version) {
    case UnicodeVersion::v16_0_0: return u16::UNICODE_VERSION;
    case UnicodeVersion::v17_0_0: return u17::UNICODE_VERSION;
  }
  return "";
}

}  // namespace ravelin
