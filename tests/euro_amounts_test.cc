// Amounts as the programs show them to a person: two decimals with a comma
// in the text, and in JSON numbers that read back as exactly what the text
// shows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "output/euro_amounts.h"

namespace tarvek {
namespace {

TEST(EuroText, TwoDecimalsWithAComma) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    std::string text;
  } cases[] = {
      {-1000.125, "-1000,12"},  // the binary value lies below the half
      {2.675, "2,67"},
      {0.30000000000000004, "0,30"},
      {-0.004, "0,00"},  // never "-0,00"
      {-0.0, "0,00"},
      {1e20, "100000000000000000000,00"},
      // The largest amount has all its 309 whole digits.
      {std::numeric_limits<double>::max(), std::string()},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& c : cases) {
    const std::string got = euro_text(c.x);
    if (c.text.empty()) {
      EXPECT_EQ(got.size(), 309u + 3u);
      EXPECT_EQ(got.substr(got.size() - 3), ",00");
      EXPECT_EQ(euro_text(-c.x), "-" + got);
    } else {
      EXPECT_EQ(got, c.text) << c.x;
    }
  }
}

TEST(EuroJson, NumbersReadBackAsTheTextShowsThem) {
  const struct {
    double x;
    std::string dumped;
  } cases[] = {
      {-71145.40000000001, "-71145.4"},
      {0.1 + 0.2, "0.3"},
      {-137187.12999999998, "-137187.13"},
      {500.0, "500.0"},
      {-0.001, "0.0"},
      {1234567890123.45, "1234567890123.45"},  // fifteen digits: still a number
      // Beyond what a double carries: the digits as a string.
      {12345678901234567.0, "\"12345678901234568.00\""},
      {std::numeric_limits<double>::max(), std::string()},
      {std::nan(""), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    const std::string got = euro_json(c.x).dump();
    if (c.dumped.empty()) {
      EXPECT_EQ(got.front(), '"');
      EXPECT_EQ(got.substr(got.size() - 4), ".00\"");
    } else {
      EXPECT_EQ(got, c.dumped) << c.x;
    }
  }
}

}  // namespace
}  // namespace tarvek
