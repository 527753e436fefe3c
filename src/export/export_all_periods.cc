// The scheduler over the trailing twelve months of one base folder.
#include <algorithm>
#include <deque>
#include <future>

#include "export/folder_layout.h"
#include "export/folder_lock.h"
#include "export/tarvek.h"
#include "export/thread_pool.h"
#include "export/trailing_periods.h"
#include "export/write_month.h"
#include "platform/tuning.h"

namespace tarvek {

namespace {

// The months handed to the pool and not yet written. Leaving, it waits
// until every one of them has been worked out: their tasks use the run.
class MonthsInFlight {
 public:
  ~MonthsInFlight() {
    for (std::future<MonthPlan>& f : plans_) f.wait();
  }
  bool empty() const { return plans_.empty(); }
  std::size_t size() const { return plans_.size(); }
  void add(std::future<MonthPlan> plan) { plans_.push_back(std::move(plan)); }
  // The oldest month's plan, once it is worked out.
  MonthPlan take_oldest() {
    std::future<MonthPlan> oldest = std::move(plans_.front());
    plans_.pop_front();
    return oldest.get();
  }

 private:
  std::deque<std::future<MonthPlan>> plans_;
};

}  // namespace

void TARVEK::export_all_periods() {
  ThreadPool pool(1);
  export_all_periods(pool);
}

void TARVEK::export_all_periods(ThreadPool& pool) {
  // Under the lock a month found missing is not being written by another
  // run, and a temporary file found in its folders is a killed run's.
  FolderLock lock(base_dir, notice_);
  std::vector<Period> months;
  for (const Period& period : trailing_periods())
    if (!files_.exists(period_files(base_dir, period).xml)) months.push_back(period);
  if (months.empty()) return;
  auto work_out = [this, beside = pool.size() > 1](const Period& period, MonthLane& lane) {
    MonthPlan plan = work_out_month(period, lane, nullptr);
    plan.prepare_folders = true;
    plan.document_beside = beside;
    return plan;
  };
  // The first month reads the inputs that every month then shares; the
  // others are worked out once it has been without failure. Up to `ahead`
  // months are worked out, each on a lane of its own, while the oldest of
  // them is written here: the writes follow one another in order, and a
  // month's writes start only when those before it have succeeded, so a
  // failing month leaves no file of a later one.
  MonthPlan plan = pool.submit([&] { return work_out(months[0], *lanes_[0]); }).get();
  if (!plan.failure) add_lanes(std::min(pool.size(), kMonthsAheadAtMost));
  const std::size_t ahead = plan.failure ? 0 : std::min({pool.size(), kMonthsAheadAtMost, lanes_.size()});
  MonthsInFlight in_flight;
  std::size_t next = 1;
  auto hand_out = [&] {
    MonthLane& lane = *lanes_[(next - 1) % ahead];
    in_flight.add(pool.submit([&work_out, period = months[next], &lane] { return work_out(period, lane); }));
    ++next;
  };
  for (;;) {
    while (next < months.size() && in_flight.size() < ahead) hand_out();
    write_month(plan, month_output_, clock_);
    if (in_flight.empty()) break;
    plan = in_flight.take_oldest();
  }
}

void TARVEK::add_lanes(std::size_t count) {
  // The copies are made here, before any month is handed out: a month on
  // the first lane adds texts to the pools they copy.
  while (lanes_.size() < count && balances_ && translation_) {
    auto lane = std::make_unique<MonthLane>();
    lane->own_copies = true;
    equip(*lane, *balances_, *translation_);
    lanes_.push_back(std::move(lane));
  }
}

std::optional<std::string> TARVEK::export_period(const std::string& year, const std::string& month) {
  MonthPlan plan = work_out_month(period_of_texts(year, month));
  return write_month(plan, month_output_, clock_);
}

}  // namespace tarvek
