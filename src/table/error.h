// The one exception type of the tool: a failure that ends the run. Its
// message names what failed (file, line, column or key); main prints it as
// one line.
#pragma once

#include <stdexcept>

namespace tarvek {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarvek
