// Whole-file replacement: a reader of the target sees either the old file or
// the complete new one, never a partial write, and a failed write leaves no
// stray temporary file behind. A rename reaches the disk only once its folder
// is synced, which the caller orders with sync_folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/text_buffer.h"
#include "platform/file_system.h"

namespace tarvek {

// Makes a file's bytes and hands them to the sink front to back, so that a
// large text need not be held whole.
using FileText = std::function<void(const TextSink&)>;

// Names of the temporary files begin with this; a run removes the ones a
// killed run left behind.
inline constexpr std::string_view kTemporaryPrefix = ".tarvek-tmp-";

// Writes the bytes that `write` makes to a temporary file in the folder of
// `path` on `files`, flushes it to disk, then renames it over `path`. Throws
// Error "<path>: cannot write: <reason>" on any failure, after removing the
// temporary file; what `write` throws is passed on, after the same.
void write_file_atomically(platform::FileSystem& files, const std::string& path, const FileText& write);
// The same on the system's own file system, with the bytes given or made.
void write_file_atomically(const std::string& path, std::string_view bytes);
void write_file_atomically(const std::string& path, const FileText& write);

// The files of one month, written under temporary names as its stages make
// them and put in place together: one flush of the file system makes all of
// them durable before the first is renamed, where a flush per file would
// wait on the disk once for each. Files not put in place are removed.
class StagedFiles {
 public:
  // Writes on the system's own file system.
  StagedFiles();
  // Writes on `files`, which must outlive this object.
  explicit StagedFiles(platform::FileSystem& files);
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Writes the bytes to a temporary file in the folder of `path`. Throws
  // Error "<path>: cannot write: <reason>" after removing it.
  void stage(const std::string& path, std::string_view bytes);
  // The same with the bytes that `write` makes; what `write` throws is
  // passed on, after the temporary file is removed.
  void stage(const std::string& path, const FileText& write);
  // Flushes each staged file to disk on its own now, so that put_in_place()
  // has only to rename it. Throws Error "<path>: cannot write: <reason>"
  // after removing every staged file.
  void flush_each();
  // Flushes every staged file to disk, then renames each over its path in
  // the order staged. Throws Error "<path>: cannot write: <reason>" naming
  // the file that failed, after removing those not yet in place.
  void put_in_place();

 private:
  struct Staged;
  void flush_all();
  void discard_all() noexcept;

  platform::RealFileSystem real_;  // what files_ is unless another is given
  platform::FileSystem& files_;
  std::vector<Staged> staged_;
};

// Flushes the entries of the folder `path` on `files` to disk, so that the
// renames done in it so far survive a power loss. Throws Error "<path>:
// cannot sync folder: <reason>".
void sync_folder(platform::FileSystem& files, const std::string& path);

}  // namespace tarvek
