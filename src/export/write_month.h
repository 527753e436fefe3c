// Carries out a month's plan: the steps in order, the staged files put in
// place together, then the XML document, the month's done mark.
#pragma once

#include <optional>
#include <string>

#include "export/clock.h"
#include "export/month_plan.h"
#include "export/protocol_log.h"
#include "output/atomic_file.h"
#include "platform/file_system.h"

namespace tarvek {

// Where the months of a run are written, one after the other: the file
// system, the protocol log (open from one month's start to the next) and
// the month's staged reports and CSV copy, all on that file system.
struct MonthOutput {
  // Writes on `file_system`, which must outlive this object.
  explicit MonthOutput(platform::FileSystem& file_system) : files(file_system), log(file_system), staged(file_system) {}

  platform::FileSystem& files;
  ProtocolLog log;
  StagedFiles staged;
};

// Does the steps of `plan` in order into `out`'s log and staged files, puts
// the staged files in place, makes their renames durable, then writes the
// document (its extraction time read from `clock` now) and returns the XML
// path; nullopt for a month without data. A failing step, or the plan's own
// failure, still puts the files staged before it in place, then throws; the
// XML file is then not written. A plan with `document_beside` has its
// document made on a thread of its own while the steps are done; it is still
// put in place last, and a failure before then leaves no file of it.
std::optional<std::string> write_month(MonthPlan& plan, MonthOutput& out, const Clock& clock);

}  // namespace tarvek
