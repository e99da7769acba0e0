// Every mathematics test against GNU MPFR says, when it fails, how to draw
// its arguments again: the run's random settings and a filter for it alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {

namespace {

// On a failure in a test of this folder: the settings that draw its
// arguments again, and the filter that runs it alone.
class ReplayNote : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { failed_ = false; }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    const char* file = result.file_name();
    failed_ = failed_ || (result.failed() && file != nullptr &&
                          std::strstr(file, "tests/math/mpfr/") != nullptr);
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (!failed_) return;
    std::printf("replay: %s kavrix_tests --gtest_filter=%s.%s\n", randomSettings().c_str(),
                test.test_suite_name(), test.name());
  }
  bool failed_ = false;
};

// Appended before main runs, as the tests' own definitions are.
[[maybe_unused]] const bool kReplayNoteAppended = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReplayNote);
  return true;
}();

}  // namespace

}  // namespace kxmath
