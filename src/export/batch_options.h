// How the batch start shares its customer folders out: over the cores of one
// machine (folders at once, and the threads that work months out) and over
// machines (each run takes its share of the folders), and what it does when a
// folder fails.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "export/folder_lock.h"

namespace tarvek {

class ThreadPool;

// The batch start's answer to a failing customer folder when it goes on with
// the next one: the line "<program>: <folder name>: <message>" on `report`.
struct KeepGoing {
  std::ostream& report;
  std::string program;
};

// Share `index` of `count` (index < count): a run given share k of n exports
// the customer folders whose names fall to k (export/shard.h), so that n runs
// given 0 to n-1 export every folder exactly once.
struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

struct BatchOptions {
  // Null: the first failure ends the batch.
  const KeepGoing* keep_going = nullptr;
  // Customer folders exported at once, at least 1.
  std::size_t jobs = 1;
  Shard shard;
  // Where every run of the batch works its months out; null: each run on a
  // pool of one thread of its own.
  ThreadPool* pool = nullptr;
  // Hears what a run waits for, from any of the runs at once.
  Notice notice;
};

}  // namespace tarvek
