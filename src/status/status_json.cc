/*
 * Builds the report as an ordered JSON tree from the inside out, each folder's months first, then
 * the folder, then the document, and prints it once at the end.
 */
#include "status/status_json.h"

#include <nlohmann/json.hpp>

#include "status/status_figure_text.h"
#include "table/error_text.h"

namespace tarvek {

namespace {

// Keys stay in the documented order.
using Json = nlohmann::ordered_json;

template <typename T>
Json figure(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::string status_json(const StatusReport& report) {
  // Made as an array so that a report without folders gives [] and not null.
  Json folders = Json::array();
  for (const FolderStatus& f : report.folders) {
    Json months = Json::array();
    for (const MonthStatus& m : f.months) {
      months.push_back(Json{{"month", m.period.text()},
                            {"state", state_name(m.state)},
                            {"records", figure(m.records)},
                            {"unmapped_accounts", figure(m.unmapped_accounts)},
                            {"unmapped_euros", total_json(m.unmapped_euros)},
                            {"unmapped_units", total_json(m.unmapped_units)},
                            {"invalid_rows", figure(m.invalid_rows)}});
    }
    // dump() throws on invalid UTF-8 by default, so the name must be converted first.
    folders.push_back(Json{{"folder", utf8_text(f.name)}, {"months", std::move(months)}});
  }
  Json doc{{"date", report.date}, {"folders", std::move(folders)}};
  return doc.dump(2) + "\n";
}

}  // namespace tarvek
