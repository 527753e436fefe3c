// Operations on tables that more than one stage shares.
#pragma once

#include <string_view>
#include <vector>

#include "table/table.h"

namespace tarvek {

// Appends the rows of `src` to `dst`: columns are matched by name, a column
// that `src` lacks gets missing cells (the two tables have the same columns
// in the pipeline's own uses).
void append_rows(Table& dst, const Table& src);

// Compensated sum of the present values in order: y = v - c; t = s + y;
// c = (t - s) - y; s = t. Amounts that cancel exactly sum to 0.0.
class CompensatedSum {
 public:
  void add(double v) {
    double y = v - c_;
    double t = s_ + y;
    c_ = (t - s_) - y;
    s_ = t;
    any_ = true;
  }
  double value() const { return s_; }
  bool any() const { return any_; }

 private:
  double s_ = 0.0, c_ = 0.0;
  bool any_ = false;
};

// Rows sorted by the texts of a key; the sort is stable. Byte order is text order.
std::vector<std::size_t> stable_order_by(const std::vector<std::string_view>& keys);

}  // namespace tarvek
