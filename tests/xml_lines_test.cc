/*
 * Pins down the text that xml_value_text produces for each kind of table cell. Doubles are
 * expected as whole hundredths, rounded half to even after multiplying by 100, while integers,
 * text and flags are not scaled. A second test covers magnitudes far beyond 64-bit integers, where
 * every digit must still be right.
 */
#include "output/xml_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "table/column.h"
#include "table/error.h"

namespace tarvek {
namespace {

TEST(XmlValueText, WorkedValues) {
  const struct {
    double x;
    const char* text;
  } amounts[] = {
      {1234.56, "123456"},
      {-1234.56, "-123456"},
      {19.99, "1999"},   // product 1998.9999999999998
      {0.125, "12"},     // exactly 12.5: to the even neighbour
      {0.135, "14"},     // exactly 13.5
      {2.675, "268"},    // exactly 267.5
      {1.005, "100"},    // product 100.49999999999999
      {-0.004, "-0"},
      {-0.005, "-0"},    // exactly -0.5
      {-0.006, "-1"},
      {-2.8e-17, "-0"},
      {-0.0, "-0"},
      {0.0, "0"},
      {0.004, "0"},
      {1e20, "10000000000000000000000"},
      {-1e20, "-10000000000000000000000"},
      {std::nan(""), "0"},
  };
  // Comparing text rather than numbers keeps "-0" distinct from "0", so a negative amount that
  // rounds to zero must keep its sign.
  for (const auto& a : amounts) EXPECT_EQ(xml_value_text(Cell::of_double(a.x)), a.text) << "x = " << a.x;

  EXPECT_EQ(xml_value_text(Cell::missing()), "0");
  // An integer cell stays 2, whereas a double cell holding 2.0 would give 200.
  EXPECT_EQ(xml_value_text(Cell::of_int(2)), "2");
  EXPECT_EQ(xml_value_text(Cell::of_int(-3)), "-3");
  // The match is case-sensitive: only lowercase "nan" becomes zero here, and "NaN" passes through.
  EXPECT_EQ(xml_value_text(Cell::of_text("nan")), "0");
  EXPECT_EQ(xml_value_text(Cell::of_text("NaN")), "NaN");
  EXPECT_EQ(xml_value_text(Cell::of_text("12,34")), "12,34");
  EXPECT_EQ(xml_value_text(Cell::of_text("")), "");
  EXPECT_EQ(xml_value_text(Cell::of_flag(true)), "True");
  EXPECT_EQ(xml_value_text(Cell::of_flag(false)), "False");
  // Unlike NaN, infinity has no fallback text and must raise Error.
  EXPECT_THROW(xml_value_text(Cell::of_double(std::numeric_limits<double>::infinity())), Error);
}

TEST(XmlValueText, HugeAmountsWriteTheExactWholeValue) {
  // 2^70 = 1180591620717411303424; the product by 100 is exact, and all its
  // digits are written, not the shortest digits padded with zeros.
  EXPECT_EQ(xml_value_text(Cell::of_double(1180591620717411303424.0)), "118059162071741130342400");
  EXPECT_EQ(xml_value_text(Cell::of_double(-1180591620717411303424.0)), "-118059162071741130342400");
  // 25 * 2^1002 has 304 digits and, as a multiple of 100, ends in "00".
  const std::string big = xml_value_text(Cell::of_double(std::ldexp(1.0, 1000)));
  EXPECT_EQ(big.size(), 304u);
  EXPECT_EQ(big.substr(302), "00");
  // Rules out a sign, decimal point or exponent.
  EXPECT_EQ(big.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(std::stod(big), std::ldexp(25.0, 1002));
}

}  // namespace
}  // namespace tarvek
