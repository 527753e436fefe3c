#include "ledger/number_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvek {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct ScanCase {
  std::string field;
  bool whole, infinite, negative;
  std::string body;
  double value;
};

TEST(NumberScan, NumbersWithTheirBodyAndValue) {
  const std::vector<ScanCase> cases = {
      {"1", true, false, false, "1", 1.0},
      {" \t-12 \t", true, false, true, "-12", -12.0},
      {"+0042", true, false, false, "0042", 42.0},
      {"-0", true, false, true, "-0", -0.0},
      {"-1234,56", false, false, true, "-1234,56", -1234.56},
      {",5", false, false, false, ",5", 0.5},
      {"5,", false, false, false, "5,", 5.0},
      {"1,5e3", false, false, false, "1,5e3", 1500.0},
      {"1E-2", false, false, false, "1E-2", 0.01},
      {"+3,e+1", false, false, false, "3,e+1", 30.0},
      {"1e5", false, false, false, "1e5", 100000.0},
      {"inf", false, true, false, "inf", kInf},
      {"-Infinity", false, true, true, "-Infinity", -kInf},
      {" +INF\t", false, true, false, "INF", kInf},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE("[" + c.field + "]");
    const NumberText t = scan_number(c.field);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.whole, c.whole);
    EXPECT_EQ(t.infinite, c.infinite);
    EXPECT_EQ(t.negative, c.negative);
    EXPECT_EQ(t.body, c.body);
    const double v = parse_double(t);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
  }
}

TEST(NumberScan, NoNumbers) {
  for (std::string bad : {"", " \t", ",", "e5", "1e", "1e+", ",e1", "1,2,3", "--1", "+-1", "1 2", "+", "-", "1,5 e3",
                          "0x10", "1_000", "1.5", "in", "infinit", "infinityy", ",inf", "inf,", "-,Infinity", "nan"})
    EXPECT_FALSE(scan_number(bad).ok) << "[" << bad << "]";
}

TEST(NumberScan, MissingWordsAreExact) {
  for (const char* w : {"", "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
                        "<NA>", "N/A", "NA", "NULL", "NaN", "n/a", "nan", "null"})
    EXPECT_TRUE(is_missing_field(w)) << "[" << w << "]";
  for (const char* w : {" ", " NA", "NA ", "na", "Null", "NAN", "N/A N/A", "#N/A N/A ", "none", "0"})
    EXPECT_FALSE(is_missing_field(w)) << "[" << w << "]";
}

}  // namespace
}  // namespace tarvek
