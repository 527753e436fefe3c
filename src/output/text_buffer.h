// A text written front to back through a cursor, for writers that put
// millions of short pieces one after another. Room is made ahead in large
// steps, so that a piece costs a copy and a cursor move rather than a length
// and capacity update per std::string append.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/tuning.h"

namespace tarvek {

// Where a writer hands a text piece by piece, front to back.
using TextSink = std::function<void(std::string_view)>;

class TextBuffer {
 public:
  // Hands the text to `sink` in pieces of about kSinkPieceBytes as it is
  // written, instead of keeping it whole; finish() hands over the rest.
  explicit TextBuffer(TextSink sink)
      : sink_(std::move(sink)),
        piece_(std::make_unique_for_overwrite<char[]>(kSinkPieceBytes)),
        piece_size_(kSinkPieceBytes) {
    // Not filled in advance: a short file touches only the pages it needs.
    cursor_ = piece_.get();
    end_ = cursor_ + piece_size_;
  }
  // Continues `text` after its last byte; `expected` more bytes are reserved
  // at once (more are made room for as needed).
  TextBuffer(std::string text, std::size_t expected) : text_(std::move(text)) {
    const std::size_t used = text_.size();
    text_.reserve(used + expected);
    cursor_ = text_.data() + used;
    end_ = cursor_;
  }
  TextBuffer(const TextBuffer&) = delete;  // the cursor points into this object's text
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Where the next bytes go, with room for at least `n` of them; the caller
  // writes up to `n` bytes there and hands the new end to advance_to.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cursor_) < n) grow(n);
    return cursor_;
  }
  // Keeps the bytes written up to `end`, a cursor from room() moved forward.
  void advance_to(char* end) { cursor_ = end; }

  // Appends the bytes of `piece`.
  void append(std::string_view piece) {
    char* p = room(piece.size());
    std::memcpy(p, piece.data(), piece.size());
    cursor_ = p + piece.size();
  }
  // Appends one byte.
  void push_back(char c) {
    *room(1) = c;
    ++cursor_;
  }

  // Hands what is left to the sink; for a TextBuffer made with one.
  void finish() { drain(); }

  // The text written, all of it; for a TextBuffer made without a sink.
  std::string take() && {
    text_.resize(static_cast<std::size_t>(cursor_ - text_.data()));
    return std::move(text_);
  }

 private:
  // Hands the bytes written so far to the sink and starts over.
  void drain() {
    const auto used = static_cast<std::size_t>(cursor_ - piece_.get());
    if (used > 0) sink_(std::string_view(piece_.get(), used));
    cursor_ = piece_.get();
  }

  // Makes room for `n` more bytes after the cursor; the string's size is the
  // end of the room, and the bytes past the cursor are not text yet. With a
  // sink, the bytes so far are handed over instead.
  void grow(std::size_t n) {
    if (sink_) {
      drain();
      if (piece_size_ < n) {
        piece_ = std::make_unique_for_overwrite<char[]>(n);
        piece_size_ = n;
      }
      cursor_ = piece_.get();
      end_ = cursor_ + piece_size_;
      return;
    }
    const auto used = static_cast<std::size_t>(cursor_ - text_.data());
    text_.resize(used + (n > kTextStepBytes ? n : kTextStepBytes));
    cursor_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }

  TextSink sink_;
  std::unique_ptr<char[]> piece_;  // with a sink: the piece being written
  std::size_t piece_size_ = 0;
  std::string text_;               // without: the whole text
  char* cursor_;
  char* end_;
};

}  // namespace tarvek
