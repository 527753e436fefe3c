// The starts over one base folder and over a folder of customer installations.
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "export/base_folders.h"
#include "export/folder_jobs.h"
#include "export/folder_layout.h"
#include "export/shard.h"
#include "export/tarvek.h"
#include "export/thread_pool.h"
#include "table/error.h"
#include "table/error_text.h"

namespace tarvek {

namespace {

// An exception_ptr cannot be read directly, so the failure is thrown again here to reach its text;
// whatever does not derive from std::exception gets a fixed one.
std::string message_of(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// The batch's end when customer folders failed: without keep_going the
// first one's failure (in the batch's order), else an Error naming them all.
[[noreturn]] void throw_failures(const std::vector<FolderFailure>& failed, bool keep_going) {
  // front() needs at least one failure, which tarvek_local checks before it calls. Rethrowing
  // keeps the type of the original exception, where the keep_going branch replaces it with an
  // Error.
  if (!keep_going) std::rethrow_exception(failed.front().failure);
  std::string names;
  for (const FolderFailure& f : failed) names += (names.empty() ? "" : ", ") + f.name;
  // Failures of A and B read "2 customer folders failed: A, B".
  throw Error(std::to_string(failed.size()) + (failed.size() == 1 ? " customer folder" : " customer folders") +
              " failed: " + names);
}

}  // namespace

void tarvek_export(const std::string& base_dir, const Clock& clock, ThreadPool* pool, const Notice& notice) {
  TARVEK run(base_dir, clock, notice);
  if (pool != nullptr) run.export_all_periods(*pool);
  else run.export_all_periods();
}

void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock, const BatchOptions& options) {
  // The share is settled before any folder starts, so a base_dir that cannot be listed throws with
  // nothing exported. The failures come back in the order of this list.
  std::vector<std::string> names;
  for_each_customer_folder(base_dir, [&](const std::string& name) {
    if (falls_to(options.shard, name)) names.push_back(name);
  });
  FolderJobs how;
  how.jobs = options.jobs;
  how.keep_going = options.keep_going != nullptr;
  how.started = [&](const std::string& name) { out << name << std::endl; };
  // With more than one job this runs on several threads at once, and those runs share the clock,
  // the pool and the notice, which must therefore bear concurrent calls.
  how.export_folder = [&](const std::string& name) { tarvek_export(base_dir + "/" + name, clock, options.pool, options.notice); };
  how.failed = [&](const std::string& name, const std::exception_ptr& failure) {
    // The pointer is not null here: failed is called only with keep_going, which was set above
    // from this same pointer.
    const KeepGoing& k = *options.keep_going;
    k.report << k.program << ": " << error_line(name + ": " + message_of(failure)) << std::endl;
  };
  // The callbacks hold references to locals and parameters of this function; that works because
  // the call returns only after the last started folder has finished.
  const std::vector<FolderFailure> failed = run_folder_jobs(names, how);
  if (!failed.empty()) throw_failures(failed, how.keep_going);
}

void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock, const BatchOptions& options) {
  switch (coverage(working_dir)) {
    case Coverage::kWorkingDir:
      // One base folder: the first share has it.
      if (options.shard.index == 0) tarvek_export(working_dir, clock, options.pool, options.notice);
      break;
    case Coverage::kCustomers:
      tarvek_local(customers_dir(working_dir), out, clock, options);
      break;
    case Coverage::kNothing:
      break;
  }
}

}  // namespace tarvek
