#include "domain/service.hpp"

#include <cstddef>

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

}  // namespace

PunycodeService::PunycodeService(bool strict, bool verify_dns_length)
    : PunycodeService(strict, select_label_backend(BackendPreference::automatic),
                      verify_dns_length) {}

PunycodeService::PunycodeService(bool strict, const LabelBackend& backend, bool verify_dns_length)
    : backend_(backend), strict_(strict), verify_dns_length_(verify_dns_length) {}

std::string PunycodeService::transform_domain(const std::string& domain,
                                              DomainTransform transform) const {
  const ParsedDomain parsed =
      validate_and_parse_domain(domain, backend_, strict_, verify_dns_length_, transform);

  // Parsing yields at least one label, so the separators number one fewer.
  std::size_t length = parsed.labels.size() - 1 + (parsed.trailing_dot ? 1 : 0);
  for (const LabelInfo& info : parsed.labels) length += chosen_text(info, transform).size();

  std::string out;
  out.reserve(length);
  bool first = true;
  for (const LabelInfo& info : parsed.labels) {
    if (!first) out.push_back('.');
    first = false;
    out.append(chosen_text(info, transform));
  }
  if (parsed.trailing_dot) out.push_back('.');
  return out;
}

std::string PunycodeService::encode_domain(const std::string& domain) const {
  return transform_domain(domain, DomainTransform::encode);
}

std::string PunycodeService::decode_domain(const std::string& domain) const {
  return transform_domain(domain, DomainTransform::decode);
}

}  // namespace ravelin
