// Helpers of the tests that run the shipped programs on a base folder:
// writing a generated base folder for today's date, and reading back an
// Export tree to compare runs.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "child_process.h"
#include "output/atomic_file.h"

namespace tarvek::testing {

// The source tree, whose bench/ holds the generator.
inline const fs::path kSourceDir = fs::path(TARVEK_TEST_DATA).parent_path().parent_path();

inline bool is_temporary(const fs::path& p) { return p.filename().string().rfind(kTemporaryPrefix, 0) == 0; }

// The file's bytes; in an XML file the extraction stamp, the only part of a
// run's output taken from the clock, is masked.
inline std::string masked(const fs::path& p) {
  std::string text = read_file(p);
  if (p.extension() != ".xml") return text;
  for (const char* tag : {"<ExtractionDate>", "<ExtractionTime>"}) {
    std::size_t at = text.find(tag);
    if (at == std::string::npos) continue;
    std::size_t end = text.find('\n', at);
    text.replace(at, (end == std::string::npos ? text.size() : end) - at, std::string(tag) + "*");
  }
  return text;
}

// Every file below Export except temporary ones, by relative path, masked.
inline std::map<std::string, std::string> export_tree(const fs::path& base) {
  std::map<std::string, std::string> out;
  const fs::path root = base / "Export";
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !is_temporary(e.path()))
      out[fs::relative(e.path(), root).generic_string()] = masked(e.path());
  return out;
}

inline std::size_t temporary_files(const fs::path& base) {
  std::size_t n = 0;
  if (fs::exists(base / "Export"))
    for (const auto& e : fs::recursive_directory_iterator(base / "Export")) n += is_temporary(e.path());
  return n;
}

// The files that are missing, extra or different, or "" when the trees match.
inline std::string difference(const std::map<std::string, std::string>& got,
                              const std::map<std::string, std::string>& want) {
  std::string out;
  for (const auto& [rel, text] : want) {
    auto it = got.find(rel);
    if (it == got.end()) out += " missing " + rel + ";";
    else if (it->second != text) out += " different " + rel + ";";
  }
  for (const auto& [rel, text] : got)
    if (!want.count(rel)) out += " extra " + rel + ";";
  return out;
}

// Today's local date as YYYY-MM-DD, from the clock the programs read.
inline std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &t);
  return date;
}

// Writes a generated base folder of the given size ("tiny", "S", ...) whose
// balances cover the months a run today exports. Returns the generator's exit
// status as std::system gives it, and the command in `command`.
inline int generate_base_folder(const std::string& size, const fs::path& base, std::string& command) {
  command = "python3 '" + (kSourceDir / "bench" / "generate.py").string() + "' --size " + size + " --date " +
            today() + " --out '" + base.string() + "' > /dev/null";
  return std::system(command.c_str());
}

}  // namespace tarvek::testing
