/*
 * Expands the generated version list into one constant array, pairing each enumerator with its
 * text and the text its compiled tables declare, and answers the registry's questions from it.
 * Lookups by enumerator index the array; the lookup by text scans it for an exact match.
 */
#include "unicode/versions.hpp"

#include <cstring>

#include "unicode/tables.hpp"

namespace ravelin {
namespace {

struct RegistryEntry {
  UnicodeVersion version;
  const char* text;
  const char* reported;  // what the version's compiled tables declare
};

#define RAVELIN_REGISTRY_ENTRY(NS, ID, TEXT) {UnicodeVersion::ID, TEXT, NS::UNICODE_VERSION},
// UNICODE_VERSION is an extern array, so its address is a constant expression and the registry can
// be constexpr without seeing the text.
constexpr RegistryEntry registry[] = {RAVELIN_UNICODE_VERSIONS(RAVELIN_REGISTRY_ENTRY)};
#undef RAVELIN_REGISTRY_ENTRY

constexpr std::size_t registry_size = sizeof(registry) / sizeof(registry[0]);

// The enumerators are numbered in list order, so a value is its own index.
const RegistryEntry* find(UnicodeVersion version) noexcept {
  const auto index = static_cast<std::size_t>(version);
  // One comparison covers both ends: -1 converts to the largest std::size_t and so gives null too.
  return index < registry_size ? &registry[index] : nullptr;
}

}  // namespace

std::size_t unicode_version_count() noexcept { return registry_size; }

UnicodeVersion unicode_version_at(std::size_t index) noexcept { return registry[index].version; }

const char* unicode_version_string(UnicodeVersion version) noexcept {
  const RegistryEntry* entry = find(version);
  return entry != nullptr ? entry->text : "";
}

bool unicode_version_from_string(const char* text, UnicodeVersion& out) noexcept {
  for (const RegistryEntry& entry : registry) {
    if (std::strcmp(text, entry.text) == 0) {
      out = entry.version;
      return true;
    }
  }
  return false;
}

const char* table_reported_version(UnicodeVersion version) noexcept {
  const RegistryEntry* entry = find(version);
  return entry != nullptr ? entry->reported : "";
}

}  // namespace ravelin
