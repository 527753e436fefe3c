#include "platform/block_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/tuning.h"

namespace tarvek::platform {

BlockWriter::~BlockWriter() {
  (void)settle();
  (void)file_.end_past_cache();
}

SystemError BlockWriter::add(std::string_view bytes) {
  // The first kDirectFrom bytes go through the cache as they come: a file
  // that stays below that is written through the cache whole anyway, and
  // needs no chunk buffer mapped and cleared for it.
  if (cached_ < kDirectFrom && !bytes.empty()) {
    const std::string_view now = bytes.substr(0, kDirectFrom - cached_);
    if (SystemError error = file_.write(now)) return error;
    cached_ += now.size();
    bytes.remove_prefix(now.size());
  }
  while (!bytes.empty()) {
    if (!buffer_) {
      // The buffers are mapped on their own, page-aligned, and given back
      // after the file: a block of the heap between the month's tables would
      // keep them from being reused.
      buffer_ = Pages(kDirectChunk);
      if (!buffer_) {  // no buffer: all through the cache
        if (SystemError error = settle()) return error;
        return file_.write(bytes);
      }
    }
    const std::size_t piece = std::min(kDirectChunk - filled_, bytes.size());
    if (!huge_ && filled_ + piece > kHugePagesFrom) {
      advise_huge_pages(buffer_.data(), kDirectChunk);
      huge_ = true;
    }
    std::memcpy(buffer_.data() + filled_, bytes.data(), piece);
    filled_ += piece;
    bytes.remove_prefix(piece);
    if (filled_ == kDirectChunk)
      if (SystemError error = hand_over()) return error;
  }
  return {};
}

SystemError BlockWriter::finish() {
  if (SystemError error = settle()) return error;
  // The buffer begins at kDirectFrom, a whole number of blocks into the file.
  const std::size_t whole = filled_ / kDirectAlign * kDirectAlign;
  if (whole > 0)
    if (SystemError error = write_whole(buffer_.data(), whole)) return error;
  // The tail is no whole block: through the cache.
  if (SystemError error = file_.end_past_cache()) return error;
  const std::size_t tail = filled_ - whole;
  filled_ = 0;
  return tail == 0 ? SystemError() : file_.write(std::string_view(buffer_.data() + whole, tail));
}

SystemError BlockWriter::settle() {
  if (!writing_.valid()) return {};
  return writing_.get();
}

// Hands the full buffer over to be written and fills the spare one next.
SystemError BlockWriter::hand_over() {
  if (SystemError error = settle()) return error;
  std::swap(buffer_, spare_);
  if (!buffer_) {
    buffer_ = Pages(kDirectChunk);
    if (buffer_) advise_huge_pages(buffer_.data(), kDirectChunk);
  }
  if (!buffer_) {  // no second buffer: written here
    std::swap(buffer_, spare_);
    filled_ = 0;
    return write_whole(buffer_.data(), kDirectChunk);
  }
  filled_ = 0;
  writing_ = std::async(std::launch::async, [this] { return write_whole(spare_.data(), kDirectChunk); });
  return {};
}

// Writes `n` bytes (whole blocks) from `data`: past the cache where the file
// system takes it.
SystemError BlockWriter::write_whole(const char* data, std::size_t n) {
  return file_.write_past_cache(data, n);
}

}  // namespace tarvek::platform
