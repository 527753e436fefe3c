// The scratch folder of the converter tests, and the clock of their documents.
#pragma once

#include <ctime>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "export/clock.h"
#include "test_support.h"

namespace tarvek::testing {

class ConverterFolder : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string put(const std::string& name, const std::string& bytes) const {
    write_file(path(name), bytes);
    return path(name);
  }

  // The names in the folder.
  std::set<std::string> entries() const { return paths_below(dir_); }

  static std::tm april_5() { return fixed_clock(2023, 4, 5, 9, 7, 2)(); }

  ScratchFolder scratch_;
  const std::string dir_ = scratch_.path().string();
};

}  // namespace tarvek::testing
