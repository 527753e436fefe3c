#include "export/folder_jobs.h"

#include <condition_variable>
#include <mutex>

#include "export/thread_pool.h"

namespace tarvek {

namespace {

// What the folders in progress share with the thread that starts them.
struct JobsState {
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = 0;
  bool stop = false;  // a folder failed without keep_going
  std::vector<std::exception_ptr> failures;  // by position in the names
};

}  // namespace

std::vector<FolderFailure> run_folder_jobs(const std::vector<std::string>& names, const FolderJobs& how) {
  JobsState state;
  state.failures.resize(names.size());
  {
    // Each folder's run waits for its months on the batch's own pool, so
    // the folders get threads apart from it.
    ThreadPool folders(how.jobs);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::unique_lock<std::mutex> lock(state.mutex);
      state.finished.wait(lock, [&] { return state.running < how.jobs; });
      if (state.stop) break;
      ++state.running;
      how.started(names[i]);
      lock.unlock();
      folders.submit([&, i] {
        std::exception_ptr failure;
        try {
          how.export_folder(names[i]);
        } catch (...) {
          failure = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(state.mutex);
        if (failure) {
          state.failures[i] = failure;
          if (!how.keep_going) {
            state.stop = true;
          } else {
            try {
              how.failed(names[i], failure);
            } catch (...) {  // a report that cannot be written must not stall the batch
            }
          }
        }
        --state.running;
        state.finished.notify_all();
      });
    }
  }  // the folders still running finish here
  std::vector<FolderFailure> out;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (state.failures[i]) out.push_back({names[i], state.failures[i]});
  return out;
}

}  // namespace tarvek
