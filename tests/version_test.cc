#include "cli/version.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek {
namespace {

// The version comes from the build as three numbers.
TEST(Version, IsMajorMinorPatch) {
  const std::string v(tarvek::kVersion);
  int dots = 0;
  for (char ch : v) {
    if (ch == '.') ++dots;
    else EXPECT_TRUE(ch >= '0' && ch <= '9') << v;
  }
  EXPECT_EQ(dots, 2) << v;
}

}  // namespace
}  // namespace tarvek
