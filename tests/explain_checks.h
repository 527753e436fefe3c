// What every exported month of a base folder must show when explained: the
// road of each record's CostAccountingString lists exactly the records of
// the XML file with that key, with the leaves as the file has them, and the
// values of its contributors add up to the record's leaves; every dealer
// account of an unmapped-account report is explained as unmapped with the
// CumulatedYear of its row there; every month's reconciliation has a
// difference of 0,00 in euros and in units. Shared by the unit tests on the
// golden folders and the process tests on a generated dealer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "explain/explain_json.h"
#include "explain/explain_key.h"
#include "export/tarvek.h"
#include "ledger/csv_records.h"
#include "output/euro_amounts.h"
#include "output/xml_lines.h"
#include "table/compensated_sum.h"
#include "table/latin1.h"
#include "test_support.h"

namespace tarvek::testing {

using Json = nlohmann::ordered_json;
// The leaves of one Record: name and text (UTF-8), in document order.
using RecordLeaves = std::vector<std::pair<std::string, std::string>>;

inline std::vector<RecordLeaves> xml_records(const fs::path& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(xml.c_str())) << xml;
  std::vector<RecordLeaves> out;
  for (pugi::xml_node record : doc.child("HbvData").child("RecordList").children("Record")) {
    RecordLeaves leaves;
    for (pugi::xml_node leaf : record.children()) leaves.emplace_back(leaf.name(), leaf.child_value());
    out.push_back(std::move(leaves));
  }
  return out;
}

inline std::string leaf(const RecordLeaves& leaves, const std::string& name) {
  for (const auto& [n, text] : leaves)
    if (n == name) return text;
  return "";
}

// The months a base folder exported, from the names of its XML files.
inline std::vector<Period> exported_months(const fs::path& base) {
  std::vector<Period> out;
  for (const auto& e : fs::recursive_directory_iterator(base / "Export")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("export_", 0) == 0 && e.path().extension() == ".xml")
      out.push_back(Period{std::stoi(name.substr(7, 4)), std::stoi(name.substr(12, 2))});
  }
  std::sort(out.begin(), out.end(), [](const Period& a, const Period& b) { return a.text() < b.text(); });
  return out;
}

// The rows of an unmapped-account report (the total row left out): dealer
// account (Latin-1) and the text of its CumulatedYear.
inline std::vector<std::pair<std::string, std::string>> report_rows(const fs::path& csv) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::size_t cumulated = 0;
  split_csv_records(read_file(csv), csv.string(), [&](std::vector<std::string>& fields, std::size_t line) {
    if (line == 1) {
      cumulated = static_cast<std::size_t>(std::find(fields.begin(), fields.end(), "CumulatedYear") - fields.begin());
      return;
    }
    if (fields[0] != "CumulatedYear") rows.emplace_back(fields[0], fields.at(cumulated));
  });
  return rows;
}

// The view of `key` of one kind, as JSON.
inline Json road_of(TARVEK& run, const Period& month, const std::string& key, KeyKind kind) {
  return Json::parse(road_json(explain_key(run, month, key, ExplainAsk{kind, true}).at(0)));
}

// The contributors' values of a record, added up as the records are, in
// hundredths as the XML writes them.
inline std::string contributors_sum(const Json& record, const std::string& column) {
  CompensatedSum sum;
  for (const Json& c : record["contributors"])
    if (c["values"].contains(column) && !c["values"][column].is_null()) sum.add(c["values"][column].get<double>());
  return xml_value_text(Cell::of_double(sum.value()));
}

// The records of the road of one key against the records of the file.
inline void check_records(const Json& road, const std::vector<const RecordLeaves*>& wanted) {
  EXPECT_EQ(road["kind"], "record");
  EXPECT_TRUE(road["note"].is_null()) << road["note"];
  ASSERT_EQ(road["records"].size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const Json& got = road["records"][i];
    RecordLeaves values;
    for (const auto& [name, text] : got["values"].items()) values.emplace_back(name, text.get<std::string>());
    EXPECT_EQ(values, *wanted[i]);
    ASSERT_FALSE(got["contributors"].empty());
    // The amounts follow Decimals.
    bool amounts = false;
    for (const auto& [name, text] : *wanted[i]) {
      if (amounts) {
        EXPECT_EQ(contributors_sum(got, name), text) << name;
      }
      amounts = amounts || name == "Decimals";
    }
  }
}

// Every record of every exported month of `base`, through the road of its
// CostAccountingString.
inline void check_every_record(const fs::path& base) {
  TARVEK run(base.string());
  std::size_t checked = 0;
  for (const Period& month : exported_months(base)) {
    SCOPED_TRACE(month.text());
    const std::vector<RecordLeaves> records =
        xml_records(base / "Export" / month.year_text() / ("export_" + month.text() + ".xml"));
    std::map<std::string, std::vector<const RecordLeaves*>> by_key;
    for (const RecordLeaves& r : records) by_key[leaf(r, "CostAccountingString")].push_back(&r);
    for (const auto& [key, wanted] : by_key) {
      SCOPED_TRACE(key);
      check_records(road_of(run, month, key, KeyKind::kRecord), wanted);
      checked += wanted.size();
    }
  }
  EXPECT_GT(checked, 0u);
}

// Every dealer account of every unmapped-account report, through its road.
inline void check_every_unmapped_account(const fs::path& base) {
  TARVEK run(base.string());
  for (const Period& month : exported_months(base)) {
    const fs::path report = base / "Export" / month.year_text() / "info" / ("ignoriert_" + month.text() + ".csv");
    if (!fs::exists(report)) continue;
    for (const auto& [account, cumulated] : report_rows(report)) {
      SCOPED_TRACE(month.text() + " " + latin1_to_utf8(account));
      const Json road = road_of(run, month, account, KeyKind::kDealerAccount);
      EXPECT_EQ(road["kind"], "dealer_account");
      EXPECT_TRUE(road["unmapped"].get<bool>());
      // The key's own row; a statistics twin without translation follows it.
      ASSERT_FALSE(road["unmapped_accounts"].empty());
      const Json& row = road["unmapped_accounts"][0];
      EXPECT_EQ(row["dealer_account"], latin1_to_utf8(account));
      // The JSON carries the report's amount to the cent.
      const Json& value = row["values"]["CumulatedYear"];
      std::string report_value = cumulated;
      std::replace(report_value.begin(), report_value.end(), ',', '.');
      EXPECT_EQ(value.is_null() ? std::string() : euro_text(value.get<double>()),
                report_value.empty() ? std::string() : euro_text(std::stod(report_value)));
    }
  }
}

// Every exported month's reconciliation.
inline void check_every_month_adds_up(const fs::path& base) {
  TARVEK run(base.string());
  for (const Period& month : exported_months(base)) {
    SCOPED_TRACE(month.text());
    const MonthTotals t = explain_totals(run, month);
    EXPECT_EQ(t.euros.difference, 0.0);
    EXPECT_EQ(t.units.difference, 0.0);
    EXPECT_GT(t.euros.bookings.rows, 0u);
  }
}

}  // namespace tarvek::testing
