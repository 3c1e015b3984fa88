/*
 * Rebuilds a domain name from its labels after each has been judged and, where needed, converted.
 * Every conversion ends in try_transform_domain, which lets try_for_each_domain_label split the
 * name and appends each label's text as it passes. The throwing form turns the reported code into
 * an exception, and the string-returning form gathers the text in a leased scratch buffer first.
 */
#include "domain/service.hpp"

#include <cstddef>

#include "core/scratch.hpp"

namespace ravelin {
namespace {

// The view may point into info.converted, which the next label overwrites, so the caller has to
// copy it at once.
std::string_view chosen_text(const LabelInfo& info, DomainTransform transform) noexcept {
  switch (transform) {
    case DomainTransform::encode:
      if (info.needs_encoding && !info.converted.empty()) return info.converted;
      break;
    case DomainTransform::decode:
      // A label whose decoding is empty keeps its own spelling, so the joined name gets no empty
      // label.
      if (info.is_ace && !info.converted.empty()) return info.converted;
      break;
    case DomainTransform::none:
      break;
  }
  return info.label;
}

// The text of the string-returning form gathers here, so that its result is
// made once at its exact length.
struct ServiceScratch {
  std::string text;
  bool leased = false;
  static constexpr std::size_t kept_bytes = scratch_share::domain_service;

  std::size_t bytes_held() const noexcept { return text.capacity(); }
};

}  // namespace

PunycodeService::PunycodeService(bool strict, bool verify_dns_length)
    : PunycodeService(strict, select_label_backend(BackendPreference::automatic),
                      verify_dns_length) {}

PunycodeService::PunycodeService(bool strict, const LabelBackend& backend, bool verify_dns_length)
    : backend_(backend), strict_(strict), verify_dns_length_(verify_dns_length) {}

void PunycodeService::transform_domain(std::string_view domain, DomainTransform transform,
                                       std::string& out) const {
  ErrorCode error{};
  if (!try_transform_domain(domain, transform, out, error)) throw_error(error);
}

// domain must not view out's own bytes, since out is cleared and rewritten while labels are still
// being read.
bool PunycodeService::try_transform_domain(std::string_view domain, DomainTransform transform,
                                           std::string& out, ErrorCode& error) const {
  // Each label's text is written as soon as the label passes, so no label's
  // conversion outlives its turn.
  out.clear();
  bool first = true;
  bool trailing_dot = false;
  if (!try_for_each_domain_label(
          domain, backend_, strict_, verify_dns_length_, transform,
          [&out, &first, transform](const LabelInfo& info) {
            if (!first) out.push_back('.');
            first = false;
            out.append(chosen_text(info, transform));
          },
          trailing_dot, error)) {
    return false;
  }
  // The splitter drops one final dot, so "a.b." has become "a.b" by here.
  if (trailing_dot) out.push_back('.');
  return true;
}

std::string PunycodeService::transform_domain(std::string_view domain,
                                              DomainTransform transform) const {
  const ScratchLease<ServiceScratch> scratch;
  transform_domain(domain, transform, scratch->text);
  // This copies, as the text is no local variable; the scratch string keeps its larger buffer.
  return scratch->text;
}

std::string PunycodeService::encode_domain(std::string_view domain) const {
  return transform_domain(domain, DomainTransform::encode);
}

std::string PunycodeService::decode_domain(std::string_view domain) const {
  return transform_domain(domain, DomainTransform::decode);
}

}  // namespace ravelin
