#include "punycode/backend.hpp"

#include "punycode/punycode.hpp"

namespace ravelin {

LabelBackend select_label_backend(BackendPreference /*preference*/) noexcept {
  // With a single backend built, a preference cannot change the outcome.
  return LabelBackend{&punycode_encode_label_fallback, &punycode_decode_label_fallback, "fallback"};
}

bool libidn2_backend_available() noexcept { return false; }

}  // namespace ravelin
