#include "ledger/file_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/folder.h"
#include "table/error.h"

namespace tarvek {

namespace {

Error cannot_read(const std::string& path, const platform::SystemError& error) {
  return Error(platform::shown_path(path) + ": cannot read: " + error.reason());
}

// Opens for reading and tells the size and whether it is a regular file;
// throws naming the file.
platform::File open_for_reading(const std::string& path, std::size_t& size, bool& regular) {
  platform::File file;
  if (platform::SystemError error = file.open_to_read(path)) throw cannot_read(path, error);
  if (platform::SystemError error = file.size(size, regular)) throw cannot_read(path, error);
  return file;
}

// Reads into [data, data + room) until it is full or the file ends; returns
// the bytes read and sets `eof` when the end was met.
std::size_t read_into(platform::File& file, char* data, std::size_t room, bool& eof, const std::string& path) {
  std::size_t got = 0;
  if (platform::SystemError error = file.read(data, room, got)) throw cannot_read(path, error);
  eof = got < room;
  return got;
}

}  // namespace

std::string read_whole_file(const std::string& path) {
  std::size_t size = 0;
  bool regular = false;
  platform::File file = open_for_reading(path, size, regular);
  // One byte more than the size, so that the read that meets the end of a
  // regular file finds room and the text need not grow.
  std::string buf(size + 1, '\0');
  std::size_t used = 0;
  bool eof = false;
  while (!eof) {
    if (used == buf.size()) buf.resize(buf.size() * 2);  // the file grew, or is no regular file
    used += read_into(file, buf.data() + used, buf.size() - used, eof, path);
  }
  buf.resize(used);
  return buf;
}

bool regular_file_at(const std::string& path) {
  bool regular = false;
  if (platform::SystemError error = platform::regular_file_at(path, regular)) throw cannot_read(path, error);
  return regular;
}

PieceReader::PieceReader(const std::string& path, std::size_t buffer_bytes)
    : path_(path), capacity_(std::max<std::size_t>(buffer_bytes, 1)) {
  bool regular = false;
  file_ = open_for_reading(path_, file_size_, regular);
  // A smaller file needs no larger buffer than itself, and one byte more lets
  // the first fill meet its end.
  if (regular) capacity_ = std::min(capacity_, file_size_ + 1);
}

std::string_view PieceReader::fill() {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  if (!eof_) have_ += read_into(file_, buffer_.get() + have_, capacity_ - have_, eof_, path_);
  return {buffer_.get(), have_};
}

void PieceReader::consume(std::size_t used) {
  if (used == 0 && have_ == capacity_) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), have_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
    return;
  }
  std::memmove(buffer_.get(), buffer_.get() + used, have_ - used);
  have_ -= used;
}

}  // namespace tarvek
