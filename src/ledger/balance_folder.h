// Finding the balance files of a base folder.
#pragma once

#include <string>
#include <vector>

namespace tarvek {

// The entries of data_dir whose name matches GuV_Bilanz_Salden*.csv in any
// letter case, in the order the file system lists them, as data_dir + "/" +
// name. A missing folder gives an empty list; any other failure to list it
// throws Error "<data_dir>: cannot list: <reason>".
std::vector<std::string> list_balance_files(const std::string& data_dir);

}  // namespace tarvek
