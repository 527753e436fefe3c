// The pool the months of a batch are worked out on: every task runs once and
// gives back its result or its failure, tasks run side by side up to the
// pool's size, and a pool that goes lets the tasks handed in finish first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "export/thread_pool.h"

namespace tarvek {
namespace {

TEST(ThreadPool, EveryTaskGivesItsResultOrItsFailure) {
  ThreadPool pool(3);
  std::vector<std::future<int>> results;
  for (int i = 0; i < 50; ++i)
    results.push_back(pool.submit([i] {
      if (i == 7) throw std::runtime_error("task 7 failed");
      return i * i;
    }));
  for (int i = 0; i < 50; ++i) {
    if (i == 7) EXPECT_THROW(results[i].get(), std::runtime_error);
    else EXPECT_EQ(results[i].get(), i * i);
  }
}

TEST(ThreadPool, RunsUpToItsSizeAtOnceAndNoMore) {
  for (std::size_t size : {1u, 2u, 4u}) {
    SCOPED_TRACE(size);
    std::mutex mutex;
    std::condition_variable all_in;
    std::size_t running = 0, most = 0, arrived = 0, met = 0;
    {
      ThreadPool pool(size);
      EXPECT_EQ(pool.size(), size);
      // The first `size` tasks wait (a while at most) until all of them run:
      // they meet only when the pool runs them side by side.
      for (std::size_t i = 0; i < 3 * size; ++i)
        pool.submit([&, i] {
          std::unique_lock<std::mutex> lock(mutex);
          most = std::max(most, ++running);
          if (i < size) {
            ++arrived;
            all_in.notify_all();
            if (all_in.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == size; })) ++met;
          }
          --running;
        });
    }  // the pool lets every task finish before it goes
    EXPECT_EQ(running, 0u);
    EXPECT_EQ(most, size);
    EXPECT_EQ(met, size);
  }
}

TEST(ThreadPool, OneThreadRunsTasksInTheOrderHandedIn) {
  std::vector<int> order;
  {
    ThreadPool pool(1);
    for (int i = 0; i < 20; ++i) pool.submit([&order, i] { order.push_back(i); });
  }
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST(ThreadPool, ZeroThreadsMeansOne) {
  ThreadPool pool(0);
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool.submit([] { return 5; }).get(), 5);
}

}  // namespace
}  // namespace tarvek
