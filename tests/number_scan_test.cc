/*
 * Checks how the text of one field is read as a number or a missing word. scan_number tests the
 * grammar and marks off the body, which parse_double then turns into a value; is_missing_field
 * matches words separately. read_plain_number is a shorter way for simple fields, and
 * expect_plain_as_full holds it to the bits of the other two over fixed, exhaustive and random
 * input.
 */
#include "ledger/number_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarvek {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

// body is the field without outer blanks and without a plus sign, but with its minus.
struct ScanCase {
  std::string field;
  bool whole, infinite, negative;
  std::string body;
  double value;
};

TEST(NumberScan, NumbersWithTheirBodyAndValue) {
  // whole depends on the spelling, not the value: 1e5 and "5," are integral, yet not whole.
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
    // -0.0 equals 0.0 in the comparison above, so the sign of "-0" needs its own check.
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
  // Near misses by case or by a blank must not match, or real text would be lost as missing.
  for (const char* w : {" ", " NA", "NA ", "na", "Null", "NAN", "N/A N/A", "#N/A N/A ", "none", "0"})
    EXPECT_FALSE(is_missing_field(w)) << "[" << w << "]";
}

// The plain reading must give the same bits as the full grammar wherever it
// answers, or a figure of an export would change with the path it took.
void expect_plain_as_full(const std::string& field) {
  // The ASSERT below must pass before plain is read. A failed ASSERT leaves this helper and not
  // the test that called it, so the remaining fields are still tried.
  PlainNumber plain;
  ASSERT_TRUE(read_plain_number(field, plain)) << "[" << field << "]";
  const NumberText t = scan_number(field);
  ASSERT_TRUE(t.ok) << "[" << field << "]";
  EXPECT_EQ(plain.whole, t.whole) << "[" << field << "]";
  if (t.whole) {
    std::int64_t v = 0;
    // from_chars accepts a minus but no plus, which fits the body as scan_number leaves it.
    std::from_chars(t.body.data(), t.body.data() + t.body.size(), v);
    EXPECT_EQ(plain.integer, v) << "[" << field << "]";
    // An integer has no negative zero, so for "-0" the sign has to come from the scan.
    const double d = v == 0 && t.negative ? -0.0 : static_cast<double>(v);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain.value), std::bit_cast<std::uint64_t>(d)) << "[" << field << "]";
  } else {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain.value), std::bit_cast<std::uint64_t>(parse_double(t)))
        << "[" << field << "]";
  }
}

TEST(PlainNumber, SameBitsAsTheFullGrammar) {
  for (const char* f : {"0", "-0", "0,00", "-0,00", "-0,0", "27170,86", "-9190,08", "007,50", ",5", "-,5", "5,",
                        "123456789012345678", "-123456789012345678", "9007199254740993", "0,00000000000000001",
                        "0,9007199254740992", "900719925474099,2", "123456,7890123456", "0,1", "0,3", "-1,7976"})
    expect_plain_as_full(f);
  // Every cent amount up to 20 000,00 of either sign.
  for (std::int64_t cents = 0; cents <= 2000000; ++cents) {
    // The zero is put in for cents below ten: 5 gives 0,05 and 12345 gives 123,45.
    const std::string f = std::to_string(cents / 100) + "," + (cents % 100 < 10 ? "0" : "") +
                          std::to_string(cents % 100);
    expect_plain_as_full(f);
    expect_plain_as_full("-" + f);
  }
  // Mantissas up to 2^53 with the comma anywhere.
  std::mt19937_64 random(20261216);
  for (int n = 0; n < 300000; ++n) {
    // The remainder is taken before the shift: a value from 0 to 2^53 loses up to 52 bits, so
    // short mantissas are tried as well as long ones.
    const std::uint64_t m = random() % ((std::uint64_t{1} << 53) + 1) >> (random() % 53);
    std::string digits = std::to_string(m);
    // A position equal to the length leaves the comma out and gives a whole number; position 0
    // gives a form like ,123.
    const std::size_t comma = random() % (digits.size() + 1);
    if (comma < digits.size()) digits.insert(comma, 1, ',');
    expect_plain_as_full((random() % 2 ? "-" : "") + digits);
  }
}

// False means not answered here, not that the field is no number: scan_number accepts "+1", " 1"
// and "1e5". With a comma, the digits taken together may reach 2^53 = 9007199254740992 but not
// pass it, so 900719925474099,2 is read above and 90071992547409,93 is refused.
TEST(PlainNumber, OtherFieldsAreLeftToTheFullGrammar) {
  for (const char* f : {"", "-", ",", "-,", "+1", " 1", "1 ", "\t1", "1,2,3", "1e5", "1,5E3", "inf", "-inf", "1.5",
                        "--1", "1-", "NA", "0x1", "1234567890123456789", "-1234567890,123456789",
                        "9007199254740993,0", "90071992547409,93"}) {
    PlainNumber plain;
    EXPECT_FALSE(read_plain_number(f, plain)) << "[" << f << "]";
  }
}

}  // namespace
}  // namespace tarvek
