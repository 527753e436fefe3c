// The figures of the status overview as the text and the page show them:
// amounts as euro_text and euro_json give them, "-" for the figure of an
// absent file.

#include "status/status_figure_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvek {
namespace {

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
