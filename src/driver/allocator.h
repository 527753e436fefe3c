// Memory of large tables stays with the process once freed: the next month
// (or file) reuses it instead of faulting fresh pages in again, which costs
// more here than the parsing itself.
#pragma once

namespace tarvek {

void keep_freed_memory();

}  // namespace tarvek
