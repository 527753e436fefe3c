/*
 * Turns a field that scan_number accepted into its double: infinities come from the flags, other
 * values from fast_float with ',' as the decimal mark.
 */
#include "ledger/number_scan.h"

#include <limits>

#include <fast_float/fast_float.h>

namespace tarvek {

double parse_double(const NumberText& t) {
  if (t.infinite) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return t.negative ? -inf : inf;
  }
  double v = 0.0;
  fast_float::from_chars_advanced(t.body.data(), t.body.data() + t.body.size(), v,
                                  fast_float::parse_options{fast_float::chars_format::general, ','});
  return v;
}

}  // namespace tarvek
