#include "domain/service.hpp"

#include <cstddef>

#include "core/scratch.hpp"

namespace ravelin {
namespace {

const std::string& chosen_text(const LabelInfo& info, DomainTransform transform) noexcept {
  switch (transform) {
    case DomainTransform::encode:
      if (info.needs_encoding && !info.converted.empty()) return info.converted;
      break;
    case DomainTransform::decode:
      if (info.is_ace && !info.converted.empty()) return info.converted;
      break;
    case DomainTransform::none:
      break;
  }
  return info.label;
}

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

std::string PunycodeService::transform_domain(const std::string& domain,
                                              DomainTransform transform) const {
  // Each label's text is written as soon as the label passes, so no label
  // outlives its turn (a name of many long labels would otherwise hold them
  // all and free them all at once on every call). The text gathers in
  // scratch kept per thread, and the result is made from it once, at its
  // exact length.
  const ScratchLease<ServiceScratch> scratch;
  std::string& text = scratch->text;
  text.clear();
  bool first = true;
  const bool trailing_dot = for_each_domain_label(
      domain, backend_, strict_, verify_dns_length_, transform,
      [&text, &first, transform](LabelInfo& info) {
        if (!first) text.push_back('.');
        first = false;
        text.append(chosen_text(info, transform));
      });
  if (trailing_dot) text.push_back('.');
  return std::string(text.data(), text.size());
}

std::string PunycodeService::encode_domain(const std::string& domain) const {
  return transform_domain(domain, DomainTransform::encode);
}

std::string PunycodeService::decode_domain(const std::string& domain) const {
  return transform_domain(domain, DomainTransform::decode);
}

}  // namespace ravelin
