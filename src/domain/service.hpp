// Encoding and decoding of whole domain names: a label backend and two rule
// flags. for_each_domain_label splits, checks and converts the labels; the
// service only joins the chosen label texts again with '.' (and the trailing
// dot, if the input had one). Labels that need no conversion are written
// exactly as they came, case included. Failures are the RavelinError of the
// validation, passed on unchanged. Immutable and cheap to copy.
#pragma once

#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "domain/domain.hpp"
#include "punycode/backend.hpp"

namespace ravelin {

class PunycodeService {
 public:
  // Uses the backend selected for the automatic preference.
  PunycodeService(bool strict, bool verify_dns_length);
  PunycodeService(bool strict, const LabelBackend& backend, bool verify_dns_length);

  // Replaces out's contents with the transformed name, so that a caller
  // converting many names reuses one buffer; after a failure out holds an
  // unspecified part of the result.
  void transform_domain(std::string_view domain, DomainTransform transform,
                        std::string& out) const;
  // The same reporting the broken rule's code in error instead of throwing
  // it (see try_for_each_domain_label): answers false then. For callers that
  // convert long lists of dirty names, where a throw per name costs many
  // times the conversion.
  bool try_transform_domain(std::string_view domain, DomainTransform transform, std::string& out,
                            ErrorCode& error) const;
  // The same as a string of its exact length.
  std::string transform_domain(std::string_view domain, DomainTransform transform) const;
  std::string encode_domain(std::string_view domain) const;
  std::string decode_domain(std::string_view domain) const;

  const LabelBackend& backend() const noexcept { return backend_; }
  bool strict() const noexcept { return strict_; }
  // The DNS length limits apply only when strict() is also true.
  bool verify_dns_length() const noexcept { return verify_dns_length_; }

 private:
  LabelBackend backend_;
  bool strict_;
  bool verify_dns_length_;
};

}  // namespace ravelin
