// A fixed set of threads that carry out tasks in the order they are handed
// in. A batch makes one and every run of it works its months out there, so
// that the number of threads busy with months is the pool's size however
// many base folders are in progress.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tarvek {

class ThreadPool {
 public:
  // Starts `threads` threads (at least one).
  explicit ThreadPool(std::size_t threads);
  // Lets the tasks handed in finish, then ends the threads.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  std::size_t size() const { return threads_.size(); }

  // Hands `task` to the next free thread; the future gives its result or
  // throws what it threw. A task must not wait for a later task of the same
  // pool: every thread might be waiting.
  template <class Task>
  auto submit(Task task) -> std::future<std::invoke_result_t<Task&>> {
    using Result = std::invoke_result_t<Task&>;
    auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = packaged->get_future();
    enqueue([packaged] { (*packaged)(); });
    return result;
  }

 private:
  void enqueue(std::function<void()> job);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarvek
