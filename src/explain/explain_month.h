// A month worked out for explaining: the export's own stages run with a
// trace (TARVEK::work_out_month), the records reduced as the export reduces
// them and the unmapped-account report as the export makes it. Nothing is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/folder_layout.h"
#include "export/month_plan.h"
#include "export/month_trace.h"
#include "export/tarvek.h"
#include "mapping/records.h"
#include "ledger/period.h"
#include "table/table.h"

namespace tarvek {

// Whose rule writes a month worked out for explaining keeps: the rows of
// these SKR51 accounts, or every row.
struct RuleWatch {
  std::vector<std::string> accounts;
  bool every_row = false;
};

struct ExplainedMonth {
  std::string base_dir;
  Period period;
  PeriodFiles files;
  MonthPlan plan;
  MonthTrace trace;  // reads the run's inputs: valid while the run is
  Table records;     // the records table, one row per Record of the document
  std::vector<std::string> record_elements;  // the leaves of every Record
  std::optional<Table> unmapped_report;      // nullopt: every booking has a translation
  // The record of each row of the validated working table (a row of
  // `records`); kNoRecord for a row that failed validation.
  std::vector<std::size_t> record_of_row;

  // The validated working table.
  const Table& working() const { return *plan.working; }
  // A path of the base folder as seen from the base folder ("data/...").
  std::string below_base(const std::string& path) const;
};

// Works `period` out with the stages of `run`, keeping the rule writes of
// the rows `watch` names. Throws the month's failure as the
// export reports it, and Error "<year>-<month>: no data ..." for a month
// without data.
ExplainedMonth explain_month(TARVEK& run, const Period& period, const RuleWatch& watch = {});

// The same, nullopt for a month without data.
std::optional<ExplainedMonth> explain_month_if_data(TARVEK& run, const Period& period, const RuleWatch& watch = {});

}  // namespace tarvek
