// Writing a file as its bytes come: its first kDirectFrom bytes through the
// page cache as they come, the rest in whole blocks past the cache, gathered
// in chunks, and its last partial block through the cache again. A full
// chunk is written by a thread of its own while the next one fills.
#pragma once

#include <cstddef>
#include <future>
#include <string_view>

#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/system_error.h"

namespace tarvek::platform {

class BlockWriter {
 public:
  // Writes to `file`, which must outlive this writer and stay open until
  // settle() (or the destructor) has returned.
  explicit BlockWriter(WritableFile& file) : file_(file) {}
  // Waits for the chunk being written; writes after this go through the cache.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Takes the next bytes of the file; a failure of this or an earlier
  // chunk's write.
  [[nodiscard]] SystemError add(std::string_view bytes);
  // Writes what is left and waits until all is written; a failure of any
  // write not told yet.
  [[nodiscard]] SystemError finish();
  // Waits for the chunk being written, if any; its failure. The file may be
  // closed only after this.
  [[nodiscard]] SystemError settle();

 private:
  SystemError hand_over();
  SystemError write_whole(const char* data, std::size_t n);

  WritableFile& file_;
  Pages buffer_;  // being filled
  Pages spare_;   // being written, or free
  std::size_t filled_ = 0;
  std::size_t cached_ = 0;  // bytes written through the cache as they came
  bool huge_ = false;  // the first buffer's pages asked for as huge pages
  // The failure of the chunk being written; last, so that it is waited for
  // before the buffers go.
  std::future<SystemError> writing_;
};

}  // namespace tarvek::platform
