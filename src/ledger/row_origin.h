// Where a row of the balance rows came from, for error texts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvek {

struct RowOrigin {
  std::vector<std::string> paths;
  std::vector<std::size_t> first_rows;  // first row of each file in the balance rows
  // "<path>: data row <n>" of the file that holds the row; "balance row <n>"
  // when no file does.
  std::string describe(std::size_t row) const;
  std::string files() const;  // all paths, for a failure that no single row explains
};

}  // namespace tarvek
