// The fuzz targets' invariants as tests: every input of the committed seed
// corpus, and every input a fuzzer once broke, must pass its target's check
// (fuzz/checks.hpp). Under the sanitizer build this replays them with
// AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/checks.hpp"

namespace {

using Check = std::string (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* name;
  Check check;
};

const Target kTargets[] = {
    {"utf8", ravelin_fuzz::check_utf8},
    {"punycode_decode", ravelin_fuzz::check_punycode_decode},
    {"punycode_encode", ravelin_fuzz::check_punycode_encode},
    {"domain", ravelin_fuzz::check_domain},
    {"nfc", ravelin_fuzz::check_nfc},
    {"host", ravelin_fuzz::check_host},
    {"ip_address", ravelin_fuzz::check_ip_address},
    {"lookalike", ravelin_fuzz::check_lookalike},
};

Check check_for(const std::string& name) {
  for (const Target& t : kTargets) {
    if (name == t.name) return t.check;
  }
  return nullptr;
}

std::string run(Check check, const std::string& input) {
  return check(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(FuzzCorpus, EverySeedHoldsItsInvariants) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(RAVELIN_SOURCE_DIR) / "fuzz" / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no seed corpus at " << corpus;
  int files = 0;
  for (const Target& target : kTargets) {
    const fs::path folder = corpus / target.name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(run(target.check, input), "") << entry.path();
      ++files;
    }
  }
  EXPECT_GT(files, 100);
}

// Inputs the fuzzers broke, by target, as hex bytes; each was fixed (in the
// library or, where the library was right, in the check) and must keep
// passing.
struct Regression {
  const char* target;
  const char* hex;
  const char* what;
};

const Regression kRegressions[] = {
    // xn----eha.de: strict decoding gives "-ü.de", which strict encoding
    // refuses, since the hyphen rule judges the "xn--" form only.
    {"domain", "786e2d2d2d2d6568612e6465", "decoded label that breaks the hyphen rule"},
};

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

TEST(FuzzRegressions, InputsThatOnceFailed) {
  for (const Regression& r : kRegressions) {
    const Check check = check_for(r.target);
    ASSERT_NE(check, nullptr) << r.target;
    EXPECT_EQ(run(check, from_hex(r.hex)), "") << r.target << ": " << r.what;
  }
}

// The checks must themselves catch faults: a quick self-test on inputs whose
// outcome is known.
TEST(FuzzChecks, ReferenceUtf8ErrorsMatchTheDocumentedCodes) {
  using ravelin::ErrorCode;
  const struct {
    const char* hex;
    int code;
  } cases[] = {
      {"", -1},
      {"c3a9", -1},
      {"80", static_cast<int>(ErrorCode::invalid_utf8_sequence)},
      {"e282", static_cast<int>(ErrorCode::truncated_utf8_sequence)},
      {"e24182", static_cast<int>(ErrorCode::invalid_utf8_continuation)},
      {"f08fbfbf", static_cast<int>(ErrorCode::overlong_utf8_sequence)},
      {"f5808080", static_cast<int>(ErrorCode::invalid_utf8_code_point)},
      {"eda080", static_cast<int>(ErrorCode::invalid_utf8_code_point)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ravelin_fuzz::reference_utf8_error(from_hex(c.hex)), c.code) << c.hex;
  }
}

}  // namespace
