// Every built-in version's Tables as a GoogleTest type list, from the one
// version list, so that typed tests cover a version as soon as it is listed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/versions.hpp"
#include "unicode/tables.hpp"

namespace ravelin_test {

template <class First, class... Rest>
using AfterFirst = ::testing::Types<Rest...>;

#define RAVELIN_TEST_TABLES(NS, ID, TEXT) , ravelin::NS::Tables
using EveryVersion = AfterFirst<void RAVELIN_UNICODE_VERSIONS(RAVELIN_TEST_TABLES)>;
#undef RAVELIN_TEST_TABLES

// Names each typed test after its version ("16.0.0"), which is also the name
// of the version's data folder.
struct VersionName {
  template <class Tables>
  static std::string GetName(int) {
    return Tables::version();
  }
};

}  // namespace ravelin_test
