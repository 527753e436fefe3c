// The compensated sum that the pivot, the debug sums and the export records
// add their amounts with.
#pragma once

namespace tarvek {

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

}  // namespace tarvek
