/*
 * Queues a month's log entries and files as closures and replays them in recorded order on the log
 * and file set given to write(). Each step is emptied once done, so write() serves for one call
 * only.
 */
#include "driver/month_writes.h"

#include "table/error.h"

namespace tarvek {

void MonthWrites::log_info(std::string message) {
  then([message = std::move(message)](ProtocolLog& log, StagedFiles&) { log.info(message); });
}

void MonthWrites::log_error(std::string message) {
  then([message = std::move(message)](ProtocolLog& log, StagedFiles&) { log.error(message); });
}

void MonthWrites::stage(std::string path, FileText write) {
  then([path = std::move(path), write = std::move(write)](ProtocolLog&, StagedFiles& files) {
    files.stage(path, write);
  });
}

std::optional<std::string> MonthWrites::write(ProtocolLog& log, StagedFiles& files) {
  try {
    for (auto& step : staging_) {
      step(log, files);
      step = nullptr;  // what it held goes now, not with the month
    }
    // Thrown inside the try, so a recorded failure shares the handler of a failing step and skips
    // the finishing steps.
    if (failure_) std::rethrow_exception(failure_);
  } catch (...) {
    try {
      files.put_in_place();
    } catch (const Error&) {  // the month's own failure is the one to report
    }
    throw;
  }
  files.put_in_place();
  for (auto& step : finishing_) {
    step();
    step = nullptr;
  }
  return result_;
}

}  // namespace tarvek
