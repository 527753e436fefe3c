// The real file system on every system: File and the free functions of
// file.h and folder.h hold what differs between POSIX and Windows.
#include "platform/file_system.h"

#include <utility>

#include "platform/file.h"
#include "platform/folder.h"

namespace tarvek::platform {

namespace {

// Puts a File behind the WritableFile interface and owns it, so destroying this object through the
// interface closes a file that is still open. It is made only by opened(), after a successful
// open.
class RealWritableFile final : public WritableFile {
 public:
  explicit RealWritableFile(File file) : file_(std::move(file)) {}

  SystemError write(std::string_view bytes) override { return file_.write(bytes); }
  SystemError write_past_cache(const char* data, std::size_t n) override { return file_.write_past_cache(data, n); }
  SystemError end_past_cache() override { return file_.end_past_cache(); }
  SystemError flush() override { return file_.flush(); }
  bool flush_file_system() override { return file_.flush_file_system(); }
  std::optional<std::uint64_t> file_system() const override { return file_.file_system(); }
  SystemError close() override { return file_.close(); }

 private:
  File file_;
};

// Hands the file that `error` did not prevent over to `out`.
SystemError opened(SystemError error, File file, std::unique_ptr<WritableFile>& out) {
  // Cleared first, so that a failed open leaves `out` empty and not holding an earlier file, which
  // is closed here if it was still open.
  out.reset();
  if (!error) out = std::make_unique<RealWritableFile>(std::move(file));
  return error;
}

}  // namespace

SystemError RealFileSystem::create_new(const std::string& path, std::unique_ptr<WritableFile>& file) {
  File created;
  // A statement of its own, because the arguments of one call are evaluated in no fixed order:
  // `created` could be moved away before it was opened.
  SystemError error = created.create_new(path);
  return opened(error, std::move(created), file);
}

SystemError RealFileSystem::create_or_empty(const std::string& path, std::unique_ptr<WritableFile>& file) {
  File created;
  SystemError error = created.create_or_empty(path);
  return opened(error, std::move(created), file);
}

SystemError RealFileSystem::replace_file(const std::string& from, const std::string& to) {
  // The qualifier is needed: inside this class the plain name finds the member itself, not the
  // free function. The same holds for the calls below.
  return platform::replace_file(from, to);
}

SystemError RealFileSystem::remove_file(const std::string& path) { return platform::remove_file(path); }

SystemError RealFileSystem::create_folders(const std::string& path) { return platform::create_folders(path); }

SystemError RealFileSystem::flush_folder(const std::string& path) { return platform::flush_folder(path); }

SystemError RealFileSystem::list_folder(const std::string& folder, std::vector<std::string>& names) {
  return platform::list_folder(folder, names);
}

bool RealFileSystem::exists(const std::string& path) { return platform::exists(path); }

}  // namespace tarvek::platform
