// The registry of built-in Unicode versions.
//
// Versions are listed to R in registry order (16.0.0, then 17.0.0); the newest
// is the default. Version texts are matched exactly: no trimming, no short
// forms, no aliases, so that a caller always knows which data answered.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravelin {

enum class UnicodeVersion : std::int32_t { v16_0_0 = 0, v17_0_0 = 1 };

constexpr UnicodeVersion default_unicode_version = UnicodeVersion::v17_0_0;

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
