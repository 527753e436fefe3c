/*
 * Works out one month with a trace attached and gathers the plan, the trace and the tables derived
 * from them in one result. Failures and months without data leave as exceptions, so a returned
 * result has its working table and document.
 */
#include "driver/explain_month.h"

#include <exception>

#include "mapping/records.h"
#include "table/error.h"

namespace tarvek {

ExplainedMonth explain_month(TARVEK& run, const Period& period, WatchRows watch) {
  ExplainedMonth out;
  out.base_dir = run.base_dir;
  out.period = period;
  out.files = period_files(run.base_dir, period);
  // The watched rows must be in the trace before the month is worked out with it.
  out.trace.watch = std::move(watch);
  out.plan = run.work_out_month(period, &out.trace);
  // Tested before the missing data, so a failed month is reported with its own exception and not
  // as one without data.
  if (out.plan.failure) std::rethrow_exception(out.plan.failure);
  if (!out.plan.working || !out.plan.document)
    throw Error(period.text() + ": no data: no balance row of the month has an amount");
  // What the writes of the month make, made the same way.
  out.records = records_table(out.working());
  out.record_elements = out.plan.document->record_elements;
  if (out.trace.unmapped) out.unmapped_report = unmapped_report(*out.trace.unmapped);
  return out;
}

std::string ExplainedMonth::below_base(const std::string& path) const {
  // The slash keeps a sibling folder out: with base "/a/b", the path "/a/bc/x" is returned whole.
  const std::string prefix = base_dir + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace tarvek
