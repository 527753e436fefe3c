#include "output/atomic_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/block_writer.h"
#include "platform/folder.h"
#include "platform/process.h"
#include "table/error.h"

namespace tarvek {

namespace {

using platform::SystemError;

[[noreturn]] void fail(const std::string& path, const SystemError& error) {
  throw Error(platform::shown_path(path) + ": cannot write: " + error.reason());
}

struct Temporary {
  std::string name;
  std::unique_ptr<platform::WritableFile> file;
};

// A new, empty temporary file in the folder of `path` (rename is atomic only
// within one file system); throws naming `path`.
Temporary create_temporary(platform::FileSystem& files, const std::string& path) {
  const std::string base =
      platform::folder_part(path) + std::string(kTemporaryPrefix) + std::to_string(platform::process_id()) + "-";

  // A name is in use only while a write of this process is under way, or
  // was left by a killed process of the same number: the next number is
  // taken then.
  Temporary t;
  for (int attempt = 0;; ++attempt) {
    t.name = base + std::to_string(attempt);
    const SystemError error = files.create_new(t.name, t.file);
    if (!error) return t;
    if (!error.already_exists() || attempt >= 100) fail(path, error);
  }
}

// Closes and removes a temporary file; never fails. The file object stays,
// closed: a writer may still hold it.
void remove_temporary(platform::FileSystem& files, Temporary& t) noexcept {
  if (t.file) (void)t.file->close();
  (void)files.remove_file(t.name);
}

// Closes and removes a temporary file, then fails naming `path`.
[[noreturn]] void discard(platform::FileSystem& files, Temporary& t, const std::string& path,
                          const SystemError& error) {
  remove_temporary(files, t);
  fail(path, error);
}

// The bytes that `write` hands over, into the temporary file: the failure
// of a write; what `write` throws is passed on, after the temporary file is
// removed.
SystemError write_contents(platform::FileSystem& files, Temporary& t, const FileText& write) {
  platform::BlockWriter out(*t.file);
  SystemError error;
  try {
    write([&](std::string_view piece) {
      if (!error) error = out.add(piece);
    });
  } catch (...) {
    (void)out.settle();  // no chunk may still be written to the file closed here
    remove_temporary(files, t);
    throw;
  }
  return error ? error : out.finish();
}

FileText whole(std::string_view bytes) {
  return [bytes](const TextSink& sink) { sink(bytes); };
}

}  // namespace

void write_file_atomically(platform::FileSystem& files, const std::string& path, const FileText& write) {
  Temporary t = create_temporary(files, path);
  SystemError error = write_contents(files, t, write);
  if (!error) error = t.file->flush();
  if (!error) error = t.file->close();
  if (!error) error = files.replace_file(t.name, path);
  if (error) discard(files, t, path, error);
}

void write_file_atomically(const std::string& path, std::string_view bytes) {
  write_file_atomically(path, whole(bytes));
}

void write_file_atomically(const std::string& path, const FileText& write) {
  platform::RealFileSystem files;
  write_file_atomically(files, path, write);
}

struct StagedFiles::Staged {
  std::string path;
  Temporary temporary;
  bool flushed = false;  // with the whole file system it is on
};

StagedFiles::StagedFiles() : files_(real_) {}

StagedFiles::StagedFiles(platform::FileSystem& files) : files_(files) {}

StagedFiles::~StagedFiles() { discard_all(); }

void StagedFiles::discard_all() noexcept {
  for (Staged& s : staged_) remove_temporary(files_, s.temporary);
  staged_.clear();
}

void StagedFiles::stage(const std::string& path, std::string_view bytes) { stage(path, whole(bytes)); }

void StagedFiles::stage(const std::string& path, const FileText& write) {
  Temporary t = create_temporary(files_, path);
  if (SystemError error = write_contents(files_, t, write)) discard(files_, t, path, error);
  staged_.push_back({path, std::move(t), false});
}

// One flush per file system: flushing it writes every file of it that is
// waiting, these among them. Where that is refused, each file is flushed on
// its own as it is put in place.
void StagedFiles::flush_all() {
  std::vector<std::uint64_t> flushed;
  for (Staged& s : staged_) {
    if (s.flushed) continue;  // on its own, by flush_each()
    const std::optional<std::uint64_t> file_system = s.temporary.file->file_system();
    if (!file_system) continue;
    s.flushed = std::find(flushed.begin(), flushed.end(), *file_system) != flushed.end();
    if (!s.flushed && s.temporary.file->flush_file_system()) {
      flushed.push_back(*file_system);
      s.flushed = true;
    }
  }
}

void StagedFiles::flush_each() {
  for (Staged& s : staged_) {
    if (s.flushed) continue;
    if (const SystemError error = s.temporary.file->flush()) {
      const std::string path = s.path;
      discard_all();
      fail(path, error);
    }
    s.flushed = true;
  }
}

void StagedFiles::put_in_place() {
  if (staged_.empty()) return;
  flush_all();
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    Staged& s = staged_[i];
    SystemError error;
    if (!s.flushed) error = s.temporary.file->flush();
    if (const SystemError closed = s.temporary.file->close(); closed && !error) error = closed;
    if (!error) error = files_.replace_file(s.temporary.name, s.path);
    if (error) {
      const std::string path = s.path;
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      discard_all();
      fail(path, error);
    }
  }
  staged_.clear();
}

void sync_folder(platform::FileSystem& files, const std::string& path) {
  if (const SystemError error = files.flush_folder(path))
    throw Error(platform::shown_path(path) + ": cannot sync folder: " + error.reason());
}

}  // namespace tarvek
