#include "ledger/balance_folder.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "table/error.h"
#include "table/latin1.h"
#include "table/table.h"

namespace tarvek {

std::vector<std::string> list_balance_files(const std::string& data_dir) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(data_dir.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return out;
    throw Error(data_dir + ": cannot list: " + std::strerror(errno));
  }
  constexpr std::string_view prefix = "guv_bilanz_salden", suffix = ".csv";
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name.size() < prefix.size() + suffix.size()) continue;
    if (!equals_ignoring_case(name.substr(0, prefix.size()), prefix)) continue;
    if (!equals_ignoring_case(name.substr(name.size() - suffix.size()), suffix)) continue;
    out.push_back(data_dir + "/" + std::string(name));
  }
  ::closedir(dir);
  return out;
}

}  // namespace tarvek
