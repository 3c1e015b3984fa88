// Label backends: the named pair of functions through which domain code
// encodes and decodes one label, so that it never calls a codec by name.
//
// Only the built-in codec ("fallback") is built; every preference selects it
// and libidn2_backend_available() is false. A backend reports failure by
// throwing RavelinError, which callers pass on without catching.
#pragma once

#include <string>
#include <string_view>

namespace ravelin {

struct LabelBackend {
  // Unicode label (UTF-8) to its ASCII-compatible form.
  std::string (*encode)(std::string_view);
  // ASCII-compatible label back to UTF-8.
  std::string (*decode)(std::string_view);
  // Static text, as reported to users.
  const char* name;
};

enum class BackendPreference : int {
  automatic = 0,
  libidn2 = 1,
  fallback = 2,
};

LabelBackend select_label_backend(BackendPreference preference) noexcept;
bool libidn2_backend_available() noexcept;

}  // namespace ravelin
