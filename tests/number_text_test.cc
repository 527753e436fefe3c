#include "table/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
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

// Amounts in whole cents take a short way; these sit on its edges: one or two
// decimals, leading zeros of the cents, the bound of 1e12, and neighbours of
// whole cents that must keep their long digits.
TEST(NumberText, WholeCentsAndTheirNeighbours) {
  const Case cases[] = {
      {0.01, "0,01"},
      {0.05, "0,05"},
      {-0.07, "-0,07"},
      {0.1, "0,1"},
      {0.5, "0,5"},
      {1.0, "1,0"},
      {10.5, "10,5"},
      {1234.05, "1234,05"},
      {-1234.5, "-1234,5"},
      {17980.78, "17980,78"},
      {5802.469999999999, "5802,469999999999"},
      {-6206.6900000000005, "-6206,6900000000005"},
      {0.015, "0,015"},
      {0.001, "0,001"},
      {0.0049, "0,0049"},
      {999999999999.99, "999999999999,99"},
      {-999999999999.5, "-999999999999,5"},
      {1e12, "1000000000000,0"},
      {1000000000000.01, "1000000000000,01"},
      {1234567890123.45, "1234567890123,45"},
      {std::nextafter(1234.5, 2000.0), "1234,5000000000002"},
      {std::nextafter(1234.5, 0.0), "1234,4999999999998"},
      {std::nextafter(0.01, 1.0), "0,010000000000000002"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.x, ','), c.text) << "x = " << c.x;
}

// Every finite text reads back as the very double it was made of, whichever
// way it was made: whole cents, summed cents with rounding noise, arbitrary
// bit patterns.
TEST(NumberText, ReadsBackAsTheSameDouble) {
  std::mt19937_64 rng(11);
  auto whole_cents = [&] { return static_cast<double>(static_cast<std::int64_t>(rng() % 200000000000000) - 100000000000000) / 100.0; };
  auto summed_cents = [&] { return whole_cents() + whole_cents() / 1e6 + whole_cents() / 1e9; };
  auto any_bits = [&] {
    double x;
    const std::uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    return x;
  };
  const std::function<double()> sources[] = {whole_cents, summed_cents, any_bits};
  for (const auto& source : sources) {
    for (int i = 0; i < 20000; ++i) {
      const double x = source();
      if (!std::isfinite(x)) continue;
      const std::string text = number_text(x, '.');
      double back = 0.0;
      const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
      ASSERT_EQ(res.ec, std::errc()) << text;
      ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
      ASSERT_EQ(std::signbit(back), std::signbit(x)) << text;
      ASSERT_EQ(back, x) << text;
    }
  }
}

TEST(NumberText, DecimalMarkIsTheOneAsked) {
  EXPECT_EQ(number_text(1234.5, '.'), "1234.5");
  EXPECT_EQ(number_text(-0.0, '.'), "-0.0");
  EXPECT_EQ(number_text(1.5e16, '.'), "1.5e+16");
  EXPECT_EQ(number_text(1e16, '.'), "1e+16");
  EXPECT_EQ(number_text(0.05, '.'), "0.05");
  EXPECT_EQ(number_text(17980.78, '.'), "17980.78");
}

// Whole numbers up to the extremes of 64 bits fill at most the room given.
TEST(NumberText, WholeNumbersFitTheirRoom) {
  const struct {
    std::int64_t v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-7, "-7"},
      {1844, "1844"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    char room[kIntTextRoom];
    EXPECT_EQ(std::string(room, write_int_text(room, c.v)), c.text);
  }
}

// Amounts shown to a person: two decimals as printf rounds them, every whole
// digit of the largest amounts, and no text cut short or indexed past its end.
TEST(TwoDecimalText, RoundsAsPrintfAndKeepsEveryDigit) {
  const struct {
    double x;
    char mark;
    std::string text;
  } cases[] = {
      {1234.5, ',', "1234,50"},
      {-0.01, '.', "-0.01"},
      {2.675, ',', "2,67"},  // the double lies below 2.675
      {0.125, '.', "0.12"},  // an exact half goes to the even neighbour
      {-0.001, ',', "-0,00"},
      {-std::numeric_limits<double>::denorm_min(), '.', "-0.00"},
      {9.999, '.', "10.00"},  // the carry reaches the whole digits
      {1e15 + 0.25, '.', "1000000000000000.25"},
      // 2^210: more digits than a line of a terminal holds, all of them written.
      {std::ldexp(1.0, 210), '.', "1645504557321206042154969182557350504982735865633579863348609024.00"},
      {0.0, ',', "0,00"},
      {1e20, ',', "100000000000000000000,00"},
      {-1e22, ',', "-10000000000000000000000,00"},
      {std::numeric_limits<double>::infinity(), ',', "inf"},
      {-std::numeric_limits<double>::infinity(), ',', "-inf"},
      {std::nan(""), ',', "nan"},
      {-std::nan(""), ',', "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(two_decimal_text(c.x, c.mark), c.text);
  }
  const std::string largest = two_decimal_text(-std::numeric_limits<double>::max(), '.');
  EXPECT_EQ(largest.size(), 1 + 309 + 3u);
  EXPECT_EQ(largest.substr(0, 7), "-179769");
  EXPECT_EQ(largest.substr(largest.size() - 4), "8.00");
}

}  // namespace
}  // namespace tarvek
