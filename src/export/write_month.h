// Carries out a month's plan: the steps in order, the staged files put in
// place together, then the XML document, the month's done mark.
#pragma once

#include <optional>
#include <string>

#include "export/clock.h"
#include "export/month_plan.h"
#include "export/protocol_log.h"
#include "output/atomic_file.h"

namespace tarvek {

// Does the steps of `plan` in order into `log` and `files`, puts the staged
// files in place, then writes the document (its extraction time read from
// `clock` now) and returns the XML path; nullopt for a month without data. A
// failing step, or the plan's own failure, still puts the files staged before
// it in place, then throws; the XML file is then not written.
std::optional<std::string> write_month(MonthPlan& plan, ProtocolLog& log, StagedFiles& files, const Clock& clock);

}  // namespace tarvek
