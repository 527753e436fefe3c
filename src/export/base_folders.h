// Which base folders the batch start covers below a working directory: each
// customer folder below quillor/Kunden (customers_dir, export/folder_layout.h)
// when that path exists, else the working directory itself. The batch export
// and the status overview follow the same rule and the same order.
#pragma once

#include <functional>
#include <string>

namespace tarvek {

enum class Coverage {
  kWorkingDir,  // no quillor/Kunden: the working directory is the one base folder
  kCustomers,   // quillor/Kunden is a folder: each sub-folder is a base folder
  kNothing,     // quillor/Kunden is something else (a file): no base folder at all
};

// Which of the three cases holds for working_dir; never fails (a path that
// cannot be examined counts as absent).
Coverage coverage(const std::string& working_dir);

// Calls visit(name) for each entry of `dir` that is a folder (or a link to
// one), in the order the file system lists them, unsorted; `name` is the
// entry's last path component. Throws Error when `dir` cannot be listed.
void for_each_customer_folder(const std::string& dir, const std::function<void(const std::string& name)>& visit);

}  // namespace tarvek
