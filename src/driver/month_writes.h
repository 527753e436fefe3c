// What the export of one month does to its files, recorded in order while
// the month is worked out and done afterwards. The next month can then be
// worked out while this one is written, and a month that fails still leaves
// exactly the files and log entries it would have left at once.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/protocol_log.h"
#include "output/atomic_file.h"

namespace tarvek {

class MonthWrites {
 public:
  // A step before the month's staged files are put in place: a log entry, a
  // staged file, or any other step (opening the log, making folders).
  void then(std::function<void(ProtocolLog&, StagedFiles&)> step) { staging_.push_back(std::move(step)); }
  void log_info(std::string latin1_message);
  void log_error(std::string latin1_message);
  // Stages `path` with the bytes that `write` makes, piece by piece, when the
  // writes are done.
  void stage(std::string path, FileText write);
  // The month failed here: the steps recorded so far are done, the staged
  // files put in place, and then `failure` is thrown.
  void fail(std::exception_ptr failure) { failure_ = std::move(failure); }
  // A step after the staged files are in place.
  void finish(std::function<void()> step) { finishing_.push_back(std::move(step)); }
  // What write() returns: the month's XML path, nullopt for a month without data.
  void set_result(std::optional<std::string> result) { result_ = std::move(result); }

  // Does the steps in order, then puts the staged files in place, then
  // does the finishing steps. A failing step (or the recorded failure)
  // still puts the files staged before it in place, then throws.
  std::optional<std::string> write(ProtocolLog& log, StagedFiles& files);

 private:
  std::vector<std::function<void(ProtocolLog&, StagedFiles&)>> staging_;
  std::exception_ptr failure_;
  std::vector<std::function<void()>> finishing_;
  std::optional<std::string> result_;
};

}  // namespace tarvek
