/*
 * Works a month out through the run's own work_out_month, with a trace attached that records what
 * the explanations need, and then builds the records table from the result. explain_month is the
 * strict form, which turns a month without data into an Error.
 */
#include "explain/explain_month.h"

#include <exception>

#include "mapping/records.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

std::optional<ExplainedMonth> explain_month_if_data(TARVEK& run, const Period& period, const RuleWatch& watch) {
  ExplainedMonth out;
  out.base_dir = run.base_dir;
  out.period = period;
  out.files = period_files(run.base_dir, period);
  // The watch must be in the trace before work_out_month runs, as the trace is filled during that
  // call.
  out.trace.watched_accounts = watch.accounts;
  out.trace.watch_every_row = watch.every_row;
  out.plan = run.work_out_month(period, &out.trace);
  // A stored failure is thrown again before the check for data, so that it is not mistaken for an
  // empty month.
  if (out.plan.failure) std::rethrow_exception(out.plan.failure);
  if (!out.plan.working || !out.plan.document) return std::nullopt;
  // What the writes of the month make, made the same way.
  out.records = records_table(out.working(), &out.record_of_row);
  out.record_elements = out.plan.document->record_elements;
  if (out.trace.unmapped) out.unmapped_report = unmapped_report(*out.trace.unmapped);
  return out;
}

ExplainedMonth explain_month(TARVEK& run, const Period& period, const RuleWatch& watch) {
  std::optional<ExplainedMonth> month = explain_month_if_data(run, period, watch);
  if (!month) throw Error(period.text() + ": no data: no balance row of the month has an amount");
  return std::move(*month);
}

std::string ExplainedMonth::below_base(const std::string& path) const {
  // The slash keeps sibling folders apart: with the base "data", "data/a.csv" becomes "a.csv"
  // while "data2/a.csv" stays whole.
  const std::string prefix = base_dir + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace tarvek
