// A file system for tests that fails the call it is told to. It passes every
// call on to the system's own file system and counts the calls that can fail
// (exists() cannot, and is not counted); the call of the chosen number
// instead returns injected() without doing anything, except that a failing
// close closes the file all the same, as a close that fails on any system
// does. The calls may come from several threads.
//
// Flushes wait on no disk: a flush of a file or of its whole file system, and
// the sync of an existing folder, succeed without reaching the system. What
// they guard against is a power loss, which no test makes; and a flush of the
// whole file system waits on every other program's writes as well.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tarvek::testing {

enum class FileCall {
  kCreate,           // create_new, create_or_empty
  kWrite,            // write, write_past_cache
  kEndPastCache,     // end_past_cache
  kFlush,            // flush of one file
  kFlushFileSystem,  // flush_file_system: a failure is a refusal
  kClose,
  kRename,  // replace_file
  kRemove,
  kCreateFolders,
  kSyncFolder,  // flush_folder
  kList,        // list_folder
};

// "write", "rename", ... for a test's messages.
std::string_view call_name(FileCall call);

struct FileCallRecord {
  FileCall call;
  std::string path;  // the file or folder called on; a rename's target
  std::string from;  // a rename's source
};

class FaultyFileSystem final : public platform::FileSystem {
 public:
  // Fails the call of number `fail_at` (0 the first); none when nullopt.
  explicit FaultyFileSystem(std::optional<std::size_t> fail_at = std::nullopt) : fail_at_(fail_at) {}

  // The error a failed call returns.
  static platform::SystemError injected();

  // Every counted call so far, in order.
  std::vector<FileCallRecord> calls() const;

  // Counts a call; true when it is the one to fail.
  bool fails(FileCall call, const std::string& path, const std::string& from = {});

  platform::SystemError create_new(const std::string& path, std::unique_ptr<platform::WritableFile>& file) override;
  platform::SystemError create_or_empty(const std::string& path,
                                        std::unique_ptr<platform::WritableFile>& file) override;
  platform::SystemError replace_file(const std::string& from, const std::string& to) override;
  platform::SystemError remove_file(const std::string& path) override;
  platform::SystemError create_folders(const std::string& path) override;
  platform::SystemError flush_folder(const std::string& path) override;
  platform::SystemError list_folder(const std::string& folder, std::vector<std::string>& names) override;
  bool exists(const std::string& path) override { return real_.exists(path); }

 private:
  // Wraps the file that `error` did not prevent into `file`.
  platform::SystemError wrapped(platform::SystemError error, const std::string& path,
                                std::unique_ptr<platform::WritableFile>& file);

  platform::RealFileSystem real_;
  const std::optional<std::size_t> fail_at_;
  mutable std::mutex mutex_;
  std::vector<FileCallRecord> calls_;
};

}  // namespace tarvek::testing
