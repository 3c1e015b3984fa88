// The built-in versions as tests, fuzz checks and benchmarks iterate them,
// all from the one version list, so that they cover a version as soon as it
// is listed: the registry's versions, a value that names none, and a
// comparison for cases that hold only from the version that introduced them
// on. support/typed_versions.hpp holds the same list as GoogleTest types.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "unicode/generated/version_list.hpp"
#include "unicode/versions.hpp"

namespace ravelin_test {

// Every version of the registry, oldest first.
inline std::vector<ravelin::UnicodeVersion> every_unicode_version() {
  std::vector<ravelin::UnicodeVersion> versions;
  for (std::size_t i = 0; i < ravelin::unicode_version_count(); ++i) {
    versions.push_back(ravelin::unicode_version_at(i));
  }
  return versions;
}

// The first value past the enumerators: a version the registry does not
// know, which every call must refuse.
#define RAVELIN_TEST_COUNT(NS, ID, TEXT) +1
constexpr ravelin::UnicodeVersion unknown_unicode_version =
    static_cast<ravelin::UnicodeVersion>(0 RAVELIN_UNICODE_VERSIONS(RAVELIN_TEST_COUNT));
#undef RAVELIN_TEST_COUNT

// The numbers of a version text ("16.0.0" gives 16, 0, 0).
inline std::vector<unsigned long> version_fields(const std::string& text) {
  std::vector<unsigned long> fields;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    fields.push_back(std::strtoul(text.substr(start, dot - start).c_str(), nullptr, 10));
    if (dot == std::string::npos) return fields;
    start = dot + 1;
  }
}

// Whether version text a names b or a later version.
inline bool version_at_least(const std::string& a, const std::string& b) {
  std::vector<unsigned long> x = version_fields(a);
  std::vector<unsigned long> y = version_fields(b);
  const std::size_t size = std::max(x.size(), y.size());
  x.resize(size);
  y.resize(size);
  return x >= y;
}

// Whether the data of Tables is that of version since or a later one: for a
// case that holds from the version where its character or rule appeared
// ("" for every version).
template <class Tables>
bool tables_since(const std::string& since) {
  return version_at_least(Tables::version(), since);
}

}  // namespace ravelin_test
