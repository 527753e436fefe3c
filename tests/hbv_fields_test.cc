/*
 * Checks how the child elements of a record and the header fields are put together. Whole vectors
 * are compared, so order counts as much as content. The extraction time is passed in, which keeps
 * the result independent of the clock.
 */
#include "output/hbv_fields.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "table/error.h"

namespace tarvek {
namespace {

TEST(HbvRecordElements, JanuaryHasElevenChildrenAndDecemberTwentyTwo) {
  std::vector<std::string> columns = {"OpeningBalance", "Period01", "Period02", "Period03", "Period04",
                                      "Period05",       "Period06", "Period07", "Period08", "Period09",
                                      "Period10",       "Period11", "Period12"};
  // The count includes the opening balance, so 2 takes OpeningBalance and Period01: 7 account
  // fields, Decimals, 2 amounts and CumulatedYear make 11.
  EXPECT_EQ(record_elements(columns, 2),
            (std::vector<std::string>{"Account", "Make", "Site", "Origin", "SalesChannel", "CostCarrier",
                                      "CostAccountingString", "Decimals", "OpeningBalance", "Period01",
                                      "CumulatedYear"}));
  std::vector<std::string> december = record_elements(columns, 13);
  EXPECT_EQ(december.size(), 22u);
  EXPECT_EQ(december[20], "Period12");
  EXPECT_EQ(december[21], "CumulatedYear");
}

TEST(HbvHeader, FieldsDateAndTime) {
  std::tm when{};
  when.tm_year = 2023 - 1900;
  // Months count from 0 here, so 3 is April and gives 05.04.2023, while Month=03 comes from the
  // period.
  when.tm_mon = 3;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 7;
  when.tm_sec = 2;
  std::vector<HeaderField> h = hbv_header(Period(2023, 3), 1, {{"01", "1844"}, {"99", "0000"}},
                                          {{"01", "01", "12"}, {"01", "02", "34"}}, when);
  std::vector<std::string> texts;
  for (const HeaderField& f : h) texts.push_back(f.name + "=" + f.value);
  EXPECT_EQ(texts, (std::vector<std::string>{"Country=DE", "MainBmCode=12", "Month=03", "Year=2023", "Currency=EUR",
                                             "NumberOfMakes=2", "NumberOfSites=2", "ExtractionDate=05.04.2023",
                                             "ExtractionTime=09:07:02", "BeginFiscalYear=01"}));
  EXPECT_THROW(hbv_header(Period(2023, 3), 1, {}, {}, when), Error);
}

}  // namespace
}  // namespace tarvek
