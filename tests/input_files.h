// Helpers for the tests of the input reader: a temporary folder to write
// input files into, cells compared together with their kinds, and the text
// of the Error a call throws.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table/error.h"
#include "table/table.h"

namespace tarvek::testing {

// The message of the Error that f throws, or "(no error)".
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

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
  void SetUp() override {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "input_csv_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `bytes` to the file `name` in the folder; returns its path.
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string dir_;
};

}  // namespace tarvek::testing
