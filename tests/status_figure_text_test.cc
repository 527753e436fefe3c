// The figures of the status overview as the text and the page show them:
// amounts with two decimals, "-" for the figure of an absent file.

#include "status/status_figure_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvek {
namespace {

TEST(TwoDecimals, RoundsTheBinaryValueAndWritesEveryDigit) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0.00"},
      {-1234.5, "-1234.50"},
      {1000.25, "1000.25"},
      {-0.0, "-0.00"},
      {-0.004, "-0.00"},        // a credit that rounds to nothing keeps its sign
      {0.125, "0.12"},          // an exact half goes to the even digit
      {0.375, "0.38"},
      {2.675, "2.67"},          // below the half in binary
      {-1.005, "-1.00"},
      {0.995, "0.99"},
      {9.999, "10.00"},         // the carry reaches the whole digits
      {1e15 + 0.25, "1000000000000000.25"},
      {1e22, "10000000000000000000000.00"},
      // 2^210: more digits than a line of a terminal holds, all of them written.
      {std::ldexp(1.0, 210), "1645504557321206042154969182557350504982735865633579863348609024.00"},
      {-std::numeric_limits<double>::denorm_min(), "-0.00"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(two_decimals(c.x), c.text) << c.x;
}

TEST(TwoDecimals, LargestAmountFitsWhole) {
  const std::string text = two_decimals(-std::numeric_limits<double>::max());
  EXPECT_EQ(text.size(), 1 + 309 + 3u);
  EXPECT_EQ(text.substr(0, 6), "-17976");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST(FigureText, AbsentFiguresAreADash) {
  EXPECT_EQ(count_text(std::nullopt), "-");
  EXPECT_EQ(count_text(0), "0");
  EXPECT_EQ(count_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(total_text(std::nullopt), "-");
}

TEST(FigureText, AmountsWithADecimalCommaAndExactJson) {
  const struct {
    double x;
    std::string text, json;
  } cases[] = {
      {-0.5, "-0,50", "-0.5"},
      {-0.001, "0,00", "0.0"},
      {-137187.12999999998, "-137187,13", "-137187.13"},
      {1e16, "10000000000000000,00", "\"10000000000000000.00\""},
      {std::numeric_limits<double>::infinity(), "inf", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(total_text(c.x), c.text) << c.x;
    EXPECT_EQ(total_json(c.x).dump(), c.json) << c.x;
  }
  EXPECT_EQ(total_json(std::nullopt).dump(), "null");
}

}  // namespace
}  // namespace tarvek
