#include "table/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tarvek {
namespace {

struct Case {
  double x;
  const char* text;
};

TEST(NumberText, ReportFileExamples) {
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1234.5, "1234,5"},
      {-1234.5, "-1234,5"},
      {100.0, "100,0"},
      {250.0, "250,0"},
      {0.0001, "0,0001"},
      {0.001, "0,001"},
      {0.1 + 0.2, "0,30000000000000004"},
      {0.30000000000000004, "0,30000000000000004"},
      {9999999999999998.0, "9999999999999998,0"},
      {1e15, "1000000000000000,0"},
      {123456789012345.6, "123456789012345,6"},
      {0.0, "0,0"},
      {-0.0, "-0,0"},
      {1e16, "1e+16"},
      {1.5e16, "1,5e+16"},
      {-1.5e16, "-1,5e+16"},
      {1e100, "1e+100"},
      {1.7976931348623157e+308, "1,7976931348623157e+308"},
      {1e-5, "1e-05"},
      {-1.5e-5, "-1,5e-05"},
      {9.9999e-05, "9,9999e-05"},
      {9.999999999999999e-05, "9,999999999999999e-05"},  // just below the positional range
      {5e-324, "5e-324"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::nan(""), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.x, ','), c.text) << "x = " << c.x;
}

TEST(NumberText, DecimalMarkIsTheOneAsked) {
  EXPECT_EQ(number_text(1234.5, '.'), "1234.5");
  EXPECT_EQ(number_text(-0.0, '.'), "-0.0");
  EXPECT_EQ(number_text(1.5e16, '.'), "1.5e+16");
  EXPECT_EQ(number_text(1e16, '.'), "1e+16");
}

}  // namespace
}  // namespace tarvek
