/*
 * Numbers the calls a run makes on the file system and swaps the result of the chosen one for an
 * injected error. The two create methods hand the caller a FaultyFile around the real file, so
 * that writes, flushes and closes pass through the same counter as renames, removals and listings.
 * That counter is fails(), which each counted method asks before it does its work. A FaultyFile
 * holds a reference to the FaultyFileSystem that opened it, which must therefore outlive the file.
 */
#include "faulty_file_system.h"

#include <utility>

#include "platform/folder.h"

namespace tarvek::testing {

namespace {

using platform::SystemError;

// A file of the faulty file system: each call counted, and failed when its
// number comes.
class FaultyFile final : public platform::WritableFile {
 public:
  FaultyFile(FaultyFileSystem& owner, std::string path, std::unique_ptr<platform::WritableFile> real)
      : owner_(owner), path_(std::move(path)), real_(std::move(real)) {}

  SystemError write(std::string_view bytes) override {
    return owner_.fails(FileCall::kWrite, path_) ? FaultyFileSystem::injected() : real_->write(bytes);
  }
  SystemError write_past_cache(const char* data, std::size_t n) override {
    return owner_.fails(FileCall::kWrite, path_) ? FaultyFileSystem::injected() : real_->write_past_cache(data, n);
  }
  SystemError end_past_cache() override {
    return owner_.fails(FileCall::kEndPastCache, path_) ? FaultyFileSystem::injected() : real_->end_past_cache();
  }
  SystemError flush() override {
    return owner_.fails(FileCall::kFlush, path_) ? FaultyFileSystem::injected() : SystemError();
  }
  // The sense is turned round: fails() being true gives false, a refusal, and otherwise the flush
  // counts as done without asking the real file.
  bool flush_file_system() override { return !owner_.fails(FileCall::kFlushFileSystem, path_); }
  std::optional<std::uint64_t> file_system() const override { return real_->file_system(); }
  SystemError close() override {
    // The call is counted before the real close, which then runs in both cases; its own error is
    // returned when none is injected.
    const bool failing = owner_.fails(FileCall::kClose, path_);
    const SystemError error = real_->close();
    return failing ? FaultyFileSystem::injected() : error;
  }

 private:
  FaultyFileSystem& owner_;
  const std::string path_;
  std::unique_ptr<platform::WritableFile> real_;
};

}  // namespace

std::string_view call_name(FileCall call) {
  switch (call) {
    case FileCall::kCreate: return "create";
    case FileCall::kWrite: return "write";
    case FileCall::kEndPastCache: return "end past cache";
    case FileCall::kFlush: return "flush";
    case FileCall::kFlushFileSystem: return "flush file system";
    case FileCall::kClose: return "close";
    case FileCall::kRename: return "rename";
    case FileCall::kRemove: return "remove";
    case FileCall::kCreateFolders: return "create folders";
    case FileCall::kSyncFolder: return "sync folder";
    case FileCall::kList: return "list";
  }
  return "?";
}

// A full disk, which any call that writes may meet, in the same words on
// every system: ENOSPC on POSIX, ERROR_DISK_FULL on Windows.
SystemError FaultyFileSystem::injected() {
#ifdef _WIN32
  return SystemError(112);
#else
  return SystemError(28);
#endif
}

std::vector<FileCallRecord> FaultyFileSystem::calls() const {
  // The copy is made under the lock, since a push_back from another thread could move the elements
  // while they are read.
  const std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

bool FaultyFileSystem::fails(FileCall call, const std::string& path, const std::string& from) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The call is recorded before the comparison, so its number is the size less one: with fail_at_
  // 0 the first call makes the size 1, and 1 - 1 matches. One lock covers both steps, or another
  // thread's call could slip in between and shift the number.
  calls_.push_back({call, path, from});
  return fail_at_ && *fail_at_ == calls_.size() - 1;
}

SystemError FaultyFileSystem::wrapped(SystemError error, const std::string& path,
                                      std::unique_ptr<platform::WritableFile>& file) {
  // A file that did not open is not wrapped. The old pointer moves into the new FaultyFile before
  // `file` is assigned.
  if (!error) file = std::make_unique<FaultyFile>(*this, path, std::move(file));
  return error;
}

SystemError FaultyFileSystem::create_new(const std::string& path, std::unique_ptr<platform::WritableFile>& file) {
  if (fails(FileCall::kCreate, path)) return injected();
  return wrapped(real_.create_new(path, file), path, file);
}

SystemError FaultyFileSystem::create_or_empty(const std::string& path, std::unique_ptr<platform::WritableFile>& file) {
  if (fails(FileCall::kCreate, path)) return injected();
  return wrapped(real_.create_or_empty(path, file), path, file);
}

SystemError FaultyFileSystem::replace_file(const std::string& from, const std::string& to) {
  // The target goes first here, the reverse of this method's own order, so that the record's path
  // is the file a failed rename is reported under.
  return fails(FileCall::kRename, to, from) ? injected() : real_.replace_file(from, to);
}

SystemError FaultyFileSystem::remove_file(const std::string& path) {
  return fails(FileCall::kRemove, path) ? injected() : real_.remove_file(path);
}

SystemError FaultyFileSystem::create_folders(const std::string& path) {
  return fails(FileCall::kCreateFolders, path) ? injected() : real_.create_folders(path);
}

SystemError FaultyFileSystem::flush_folder(const std::string& path) {
  if (fails(FileCall::kSyncFolder, path)) return injected();
  // A path that is no folder still goes to the real call, whose result then stands.
  return platform::is_folder(path) ? SystemError() : real_.flush_folder(path);
}

SystemError FaultyFileSystem::list_folder(const std::string& folder, std::vector<std::string>& names) {
  return fails(FileCall::kList, folder) ? injected() : real_.list_folder(folder, names);
}

}  // namespace tarvek::testing
