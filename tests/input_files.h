// Helpers for the tests of the input reader: a folder to write input files
// into, and cells compared together with their kinds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/table.h"
#include "test_support.h"

namespace tarvek::testing {

// Each cell with its kind: an Int 1 and a Double 1.0 are different results here.
inline void expect_cells(const Column& col, const std::vector<Cell>& want) {
  ASSERT_EQ(col.size(), want.size()) << col.name;
  for (std::size_t r = 0; r < want.size(); ++r) {
    Cell got = col.cell(r);
    EXPECT_EQ(got.kind, want[r].kind) << col.name << " row " << r;
    EXPECT_TRUE(got == want[r]) << col.name << " row " << r << ": text [" << got.text << "] i " << got.i << " d "
                                << got.d;
  }
}

inline Cell T(std::string s) { return Cell::of_text(std::move(s)); }
inline Cell I(std::int64_t v) { return Cell::of_int(v); }
inline Cell D(double v) { return Cell::of_double(v); }
inline const Cell M = Cell::missing();

// A fresh folder per test, removed afterwards.
class InputFiles : public ::testing::Test {
 protected:
  // Writes `bytes` to the file `name` in the folder; returns its path.
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    write_file(path, bytes);
    return path;
  }

  ScratchFolder scratch_;
  const std::string dir_ = scratch_.path().string();
};

}  // namespace tarvek::testing
