// The registry of built-in Unicode versions.
//
// The list itself is generated (unicode/generated/version_list.hpp) from the
// table generator's list, so a new version needs no edit here. Versions are
// listed to R oldest first; the newest is the default. Version texts are
// matched exactly: no trimming, no short forms, no aliases, so that a caller
// always knows which data answered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unicode/generated/version_list.hpp"

namespace ravelin {

#define RAVELIN_VERSION_ENUMERATOR(NS, ID, TEXT) ID,
enum class UnicodeVersion : std::int32_t { RAVELIN_UNICODE_VERSIONS(RAVELIN_VERSION_ENUMERATOR) };
#undef RAVELIN_VERSION_ENUMERATOR

constexpr UnicodeVersion default_unicode_version = UnicodeVersion::RAVELIN_DEFAULT_UNICODE_VERSION;

std::size_t unicode_version_count() noexcept;
// index must be below unicode_version_count(); it is not checked.
UnicodeVersion unicode_version_at(std::size_t index) noexcept;
// "" for a value outside the enumeration; never null.
const char* unicode_version_string(UnicodeVersion version) noexcept;
// Leaves out unchanged when text is not exactly a built-in version's text.
bool unicode_version_from_string(const char* text, UnicodeVersion& out) noexcept;
// The version text that the compiled tables of a version declare; "" for a
// value outside the enumeration; never null.
const char* table_reported_version(UnicodeVersion version) noexcept;

}  // namespace ravelin
