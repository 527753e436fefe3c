/*
 * Sets up a run from its base folder and turns year and month texts into periods. Texts that are
 * no period end in an Error before a path is made from them.
 */
#include "export/tarvek.h"

#include "export/folder_layout.h"
#include "export/trailing_periods.h"
#include "table/error.h"

namespace tarvek {

// Members are initialised in the order the class declares them, so base_dir is ready for the paths
// made from it.
TARVEK::TARVEK(std::string base, Clock clock, Notice notice, platform::FileSystem* files)
    : base_dir(std::move(base)),
      account_translation(translation_file(base_dir)),
      account_bookings(list_balance_files(data_dir(base_dir))),
      clock_(std::move(clock)),
      notice_(std::move(notice)),
      files_(files != nullptr ? *files : real_files_),
      month_output_(files_) {
  // work_out_month without a lane takes lanes_[0], so this lane must exist from the start.
  lanes_.push_back(std::make_unique<MonthLane>());
}

std::string TARVEK::export_filename_for_period(const std::string& year, const std::string& month) const {
  return period_files(base_dir, period_of_texts(year, month)).xml;
}

std::vector<Period> TARVEK::trailing_periods() const { return tarvek::trailing_periods(clock_()); }

Period period_of_texts(const std::string& year, const std::string& month) {
  const std::string text = year + "-" + month;
  const ParsedPeriod parsed = parse_period(text);
  if (!parsed.period)
    throw Error("no such period '" + text + "': " +
                (parsed.fault == PeriodFault::kMonth ? "the month must be 01 to 12" : "it is not YYYY-MM"));
  return *parsed.period;
}

}  // namespace tarvek
