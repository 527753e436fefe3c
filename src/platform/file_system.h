// The file and folder calls that writing a run's output makes, behind one
// small interface, so that a test can put a file system of its own in their
// place (one that fails a chosen call). Production code is handed the real
// one, which passes each call straight on to file.h and folder.h. A call is
// one per file operation (create, a piece written, flush, rename), never one
// per byte, so the seam costs no measurable time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"

namespace tarvek::platform {

// A file opened for writing by a FileSystem. The calls do what File's calls
// of the same name do (platform/file.h); destroying the object closes the
// file, losing a failure of that close.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  [[nodiscard]] virtual SystemError write(std::string_view bytes) = 0;
  [[nodiscard]] virtual SystemError write_past_cache(const char* data, std::size_t n) = 0;
  [[nodiscard]] virtual SystemError end_past_cache() = 0;
  [[nodiscard]] virtual SystemError flush() = 0;
  virtual bool flush_file_system() = 0;
  virtual std::optional<std::uint64_t> file_system() const = 0;
  [[nodiscard]] virtual SystemError close() = 0;
};

// Files and folders as writing sees them. The calls do what the free
// functions of the same name do (platform/file.h, platform/folder.h).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates `path` for writing into `file`; fails (already_exists()) when
  // anything is there.
  [[nodiscard]] virtual SystemError create_new(const std::string& path, std::unique_ptr<WritableFile>& file) = 0;
  // Creates `path` for writing into `file`, or empties the file there.
  [[nodiscard]] virtual SystemError create_or_empty(const std::string& path,
                                                    std::unique_ptr<WritableFile>& file) = 0;
  [[nodiscard]] virtual SystemError replace_file(const std::string& from, const std::string& to) = 0;
  virtual SystemError remove_file(const std::string& path) = 0;
  [[nodiscard]] virtual SystemError create_folders(const std::string& path) = 0;
  [[nodiscard]] virtual SystemError flush_folder(const std::string& path) = 0;
  [[nodiscard]] virtual SystemError list_folder(const std::string& folder, std::vector<std::string>& names) = 0;
  virtual bool exists(const std::string& path) = 0;
};

// The system's own files and folders; holds nothing, so any number of them
// may be made where one is wanted.
class RealFileSystem final : public FileSystem {
 public:
  SystemError create_new(const std::string& path, std::unique_ptr<WritableFile>& file) override;
  SystemError create_or_empty(const std::string& path, std::unique_ptr<WritableFile>& file) override;
  SystemError replace_file(const std::string& from, const std::string& to) override;
  SystemError remove_file(const std::string& path) override;
  SystemError create_folders(const std::string& path) override;
  SystemError flush_folder(const std::string& path) override;
  SystemError list_folder(const std::string& folder, std::vector<std::string>& names) override;
  bool exists(const std::string& path) override;
};

}  // namespace tarvek::platform
