#include "output/atomic_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/block_writer.h"
#include "platform/file.h"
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
  platform::File file;
};

// A new, empty temporary file in the folder of `path` (rename is atomic only
// within one file system); throws naming `path`.
Temporary create_temporary(const std::string& path) {
  const std::string base =
      platform::folder_part(path) + std::string(kTemporaryPrefix) + std::to_string(platform::process_id()) + "-";

  // A name is in use only while a write of this process is under way, or
  // was left by a killed process of the same number: the next number is
  // taken then.
  Temporary t;
  for (int attempt = 0;; ++attempt) {
    t.name = base + std::to_string(attempt);
    const SystemError error = t.file.create_new(t.name);
    if (!error) return t;
    if (!error.already_exists() || attempt >= 100) fail(path, error);
  }
}

// Closes and removes a temporary file; never fails.
void remove_temporary(Temporary& t) noexcept {
  (void)t.file.close();
  (void)platform::remove_file(t.name);
}

// Closes and removes a temporary file, then fails naming `path`.
[[noreturn]] void discard(Temporary& t, const std::string& path, const SystemError& error) {
  remove_temporary(t);
  fail(path, error);
}

// The bytes that `write` hands over, into the temporary file: the failure
// of a write; what `write` throws is passed on, after the temporary file is
// removed.
SystemError write_contents(Temporary& t, const FileText& write) {
  platform::BlockWriter out(t.file);
  SystemError error;
  try {
    write([&](std::string_view piece) {
      if (!error) error = out.add(piece);
    });
  } catch (...) {
    (void)out.settle();  // no chunk may still be written to the file closed here
    remove_temporary(t);
    throw;
  }
  return error ? error : out.finish();
}

FileText whole(std::string_view bytes) {
  return [bytes](const TextSink& sink) { sink(bytes); };
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes) {
  write_file_atomically(path, whole(bytes));
}

void write_file_atomically(const std::string& path, const FileText& write) {
  Temporary t = create_temporary(path);
  SystemError error = write_contents(t, write);
  if (!error) error = t.file.flush();
  if (!error) error = t.file.close();
  if (!error) error = platform::replace_file(t.name, path);
  if (error) discard(t, path, error);
}

struct StagedFiles::Staged {
  std::string path;
  Temporary temporary;
  bool flushed = false;  // with the whole file system it is on
};

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles() { discard_all(); }

void StagedFiles::discard_all() noexcept {
  for (Staged& s : staged_) remove_temporary(s.temporary);
  staged_.clear();
}

void StagedFiles::stage(const std::string& path, std::string_view bytes) { stage(path, whole(bytes)); }

void StagedFiles::stage(const std::string& path, const FileText& write) {
  Temporary t = create_temporary(path);
  if (SystemError error = write_contents(t, write)) discard(t, path, error);
  staged_.push_back({path, std::move(t), false});
}

void StagedFiles::put_in_place() {
  if (staged_.empty()) return;
  // One flush per file system: flushing it writes every file of it that is
  // waiting, these among them. Where that is refused, each file on its own.
  std::vector<std::uint64_t> flushed;
  for (Staged& s : staged_) {
    const std::optional<std::uint64_t> file_system = s.temporary.file.file_system();
    if (!file_system) continue;
    s.flushed = std::find(flushed.begin(), flushed.end(), *file_system) != flushed.end();
    if (!s.flushed && s.temporary.file.flush_file_system()) {
      flushed.push_back(*file_system);
      s.flushed = true;
    }
  }
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    Staged& s = staged_[i];
    SystemError error;
    if (!s.flushed) error = s.temporary.file.flush();
    if (const SystemError closed = s.temporary.file.close(); closed && !error) error = closed;
    if (!error) error = platform::replace_file(s.temporary.name, s.path);
    if (error) {
      const std::string path = s.path;
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      discard_all();
      fail(path, error);
    }
  }
  staged_.clear();
}

void sync_folder(const std::string& path) {
  if (const SystemError error = platform::flush_folder(path))
    throw Error(platform::shown_path(path) + ": cannot sync folder: " + error.reason());
}

}  // namespace tarvek
