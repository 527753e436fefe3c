// Memory as the program asks the system for it: hints for large vectors,
// pages apart from the heap, and how the allocator hands memory out. Where a
// system has no such hint the call does nothing.
#pragma once

#include <cstddef>
#include <utility>

namespace tarvek::platform {

// Advises the system to back the whole huge pages inside [data, data + bytes)
// with huge pages: a few faults instead of hundreds when the memory is first
// touched. Does nothing for less than one huge page. Never fails.
void advise_huge_pages(const void* data, std::size_t bytes);

// Sets up the allocator as tuning.h says: one heap for every thread, blocks
// from kMapBlocksFrom mapped on their own and given back when freed, small
// blocks' freed memory kept, the heap grown in large steps. Call once at the
// start of main, in a program whose large blocks live long (a month's
// tables); one that reads many files with a fresh buffer each is faster
// without. Never fails.
void tune_allocator();

// Fits the allocator to reading `input_bytes` of inputs: grows the heap
// once by kHeapRoomInputPercent of them, asked for as huge pages and kept
// for the blocks to come, and takes every block up to that room's size from
// the heap while the inputs are read. Call after tune_allocator(); the
// settings are the process's. Never fails.
void fit_allocator_to_input(std::size_t input_bytes);

// Fits the allocator to the months worked out of `input_bytes` of inputs
// once they are read: blocks are mapped on their own from a size that grows
// with the inputs (kMapBlocksInputShare, at most kMapBlocksAtMostFrom, never
// below kMapBlocksFrom). Never fails.
void fit_allocator_to_months(std::size_t input_bytes);

// The allocator fitted to reading inputs while this lives, and to the
// months once it ends, also when the reading throws.
class InputReading {
 public:
  explicit InputReading(std::size_t input_bytes) : input_bytes_(input_bytes) { fit_allocator_to_input(input_bytes); }
  ~InputReading() { fit_allocator_to_months(input_bytes_); }
  InputReading(const InputReading&) = delete;
  InputReading& operator=(const InputReading&) = delete;

 private:
  std::size_t input_bytes_;
};

// `bytes` of fresh memory apart from the heap, in whole pages and
// page-aligned; nullptr when the system has none to give.
char* map_pages(std::size_t bytes);
// Gives pages from map_pages back to the system.
void unmap_pages(char* data, std::size_t bytes);

// Pages from map_pages, given back when destroyed.
class Pages {
 public:
  Pages() = default;
  // `bytes` of fresh pages; empty (data() null) when the system has none.
  explicit Pages(std::size_t bytes) : data_(map_pages(bytes)), bytes_(data_ != nullptr ? bytes : 0) {}
  Pages(Pages&& other) noexcept : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  Pages& operator=(Pages&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~Pages() {
    if (data_ != nullptr) unmap_pages(data_, bytes_);
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  char* data() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  char* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace tarvek::platform
