// The host normalisation pipeline as its steps read, one container per step:
// the reference that the library's byte verdict and allocation-light pipeline
// are held to, by the tests and the fuzz targets. It shares only the label
// checks with the library, and none of its buffers or shortcuts. It meets
// the rules in the library's order, so that a rejected host gets the same
// reason and label.
#pragma once

#include <string>

#include "core/utf8.hpp"
#include "host/normalize.hpp"

namespace ravelin_test {

// One label while a host is processed.
struct PreparedLabel {
  ravelin::CodePoints code_points;  // decoded form for an "xn--" label
  bool was_ace = false;
  std::string ace_text;  // the "xn--" text as it stood after mapping and NFC
};

// Fills out from one piece of the normalised host (an "xn--" piece is
// decoded); anything but HostError::none fails the host.
ravelin::HostError prepare_label(ravelin::CodePoints piece, PreparedLabel& out);

// Both forms of host (ASCII and Unicode), or the reason.
template <class Tables>
ravelin::HostForms host_forms_reference(const std::string& host,
                                        const ravelin::NormalizeOptions& options);

// Dispatch on options.version; an unknown version fails every host.
ravelin::HostForms host_forms_reference(const std::string& host,
                                        const ravelin::NormalizeOptions& options);

// The ASCII form alone, or the reason.
ravelin::NormalizeResult host_normalize_reference(const std::string& host,
                                                  const ravelin::NormalizeOptions& options);

#define RAVELIN_HOST_REFERENCE_EXTERN(NS, ID, TEXT)                                   \
  extern template ravelin::HostForms host_forms_reference<ravelin::NS::Tables>( \
      const std::string& host, const ravelin::NormalizeOptions& options);
RAVELIN_UNICODE_VERSIONS(RAVELIN_HOST_REFERENCE_EXTERN)
#undef RAVELIN_HOST_REFERENCE_EXTERN

}  // namespace ravelin_test
