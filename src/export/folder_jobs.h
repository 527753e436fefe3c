// Customer folders exported up to a number at once, each started in the
// batch's order: what each folder's name and failure reach the user as, in
// lines that never mix.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace tarvek {

struct FolderJobs {
  std::size_t jobs = 1;     // folders at once, at least 1
  bool keep_going = false;  // false: no folder starts after the first failure
  // Called before a folder starts, on the calling thread, in order.
  std::function<void(const std::string& name)> started;
  // Exports one folder; throws on failure. Runs on a thread of its own when
  // jobs > 1.
  std::function<void(const std::string& name)> export_folder;
  // Called with keep_going when a folder has failed, as soon as it has.
  std::function<void(const std::string& name, const std::exception_ptr& failure)> failed;
};

struct FolderFailure {
  std::string name;
  std::exception_ptr failure;
};

// Exports the folders of `names` as `how` says and returns the failures in
// the order of `names`. The calls of `started` and `failed` never overlap.
// Without keep_going, the folders running at the first failure still finish.
std::vector<FolderFailure> run_folder_jobs(const std::vector<std::string>& names, const FolderJobs& how);

}  // namespace tarvek
