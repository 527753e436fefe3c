// Reading input files as bytes: whole, or front to back in pieces through a
// buffer of a chosen size, so that a file of any size is read with the
// memory of one piece. Errors name the file and the system's reason.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace tarvek {

// The whole file as bytes. Throws Error "<path>: cannot read: <reason>".
std::string read_whole_file(const std::string& path);

// True when a regular file stands at `path`; false when nothing does (the
// path, or a folder on the way, is absent) or something else does (a folder,
// a pipe), so that a reader that may find either never blocks on a pipe.
// Throws Error as above when the system cannot tell.
bool regular_file_at(const std::string& path);

// A file read front to back. The caller consumes each piece from its front;
// what it leaves begins the next piece, followed by the bytes read since.
class PieceReader {
 public:
  // Opens `path`; a buffer of `buffer_bytes` (at least 1, at most the size of
  // a regular file and one byte) is allocated on the first fill. Throws Error
  // "<path>: cannot read: <reason>".
  PieceReader(const std::string& path, std::size_t buffer_bytes);
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // The file's size when it was opened (0 when it is not a regular file).
  std::size_t file_size() const { return file_size_; }

  // Reads until the buffer is full or the file ends and returns the piece:
  // the bytes left by consume(), then the new ones. Throws Error as above.
  std::string_view fill();
  // True once fill() has met the end of the file: the last piece is whole.
  bool at_eof() const { return eof_; }
  // Drops the first `used` bytes of the piece. When none is used and the
  // piece fills the buffer (one record longer than the buffer), the buffer
  // doubles, so that the next fill brings more of it.
  void consume(std::size_t used);

 private:
  std::string path_;
  platform::File file_;
  std::size_t file_size_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;  // of buffer_
  std::size_t have_ = 0;      // bytes of the piece in buffer_
  bool eof_ = false;
};

}  // namespace tarvek
