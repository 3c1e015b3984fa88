/*
 * Turns a HostError into its name or status codes through a constant table built from the same
 * list as the enum, so an enumerator's value is its index.
 */
#include "host/host_error.hpp"

#include <cstddef>

namespace ravelin {
namespace {

struct ErrorText {
  const char* name;
  const char* conditions;
};

#define RAVELIN_HOST_ERROR_TEXT(NAME, CONDITIONS) {#NAME, CONDITIONS},
constexpr ErrorText error_texts[] = {RAVELIN_HOST_ERRORS(RAVELIN_HOST_ERROR_TEXT)};
#undef RAVELIN_HOST_ERROR_TEXT

// Null when the value lies past the table's end, as a cast integer can; both callers then return
// "".
const ErrorText* find(HostError error) noexcept {
  const auto index = static_cast<std::size_t>(error);
  return index < sizeof(error_texts) / sizeof(error_texts[0]) ? &error_texts[index] : nullptr;
}

}  // namespace

const char* host_error_name(HostError error) noexcept {
  const ErrorText* text = find(error);
  return text != nullptr ? text->name : "";
}

const char* host_error_conditions(HostError error) noexcept {
  const ErrorText* text = find(error);
  return text != nullptr ? text->conditions : "";
}

}  // namespace ravelin
