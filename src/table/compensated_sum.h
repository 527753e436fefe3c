// The compensated sum that the pivot, the debug sums and the export records
// add their amounts with.
#pragma once

namespace tarvek {

// Compensated sum of the present values in order: y = v - c; t = s + y;
// c = (t - s) - y; s = t. Amounts that cancel exactly sum to 0.0.
class CompensatedSum {
 public:
  void add(double v) {
    add(s_, c_, v);
    any_ = true;
  }
  // The same step on a sum `s` and its compensation `c` kept elsewhere,
  // without the flag: for millions of cells side by side.
  static void add(double& s, double& c, double v) {
    double y = v - c;
    double t = s + y;
    c = (t - s) - y;
    s = t;
  }
  double value() const { return s_; }
  bool any() const { return any_; }

 private:
  double s_ = 0.0, c_ = 0.0;
  bool any_ = false;
};

}  // namespace tarvek
