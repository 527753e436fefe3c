// The Windows programs against the Linux ones: with TARVEK_TEST_WINDOWS_PROGRAMS
// set (test.sh sets it for its Wine stage), each case runs the Linux program and
// the Windows one under Wine on copies of one generated base folder and expects
// the same exit status, the same standard output and error, and Export trees
// that are byte for byte the same (the extraction stamp of the XML header
// masked, as it comes from the clock). Customer folder names with umlauts and
// spaces, found in a folder or given on the command line, must come through
// the Windows program's wide-character calls as the same text.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"

namespace tarvek::testing {
namespace {

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* size;                    // of each generated base folder
  std::vector<std::string> customers;  // empty: the working directory is the base folder
  bool exports;                        // false: the program writes nothing
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WindowsPrograms : public ::testing::TestWithParam<Case> {
 protected:
  // Generates the base folders below `root`, as the case has them.
  void generate(const fs::path& root) const {
    std::vector<fs::path> bases;
    if (GetParam().customers.empty()) bases.push_back(root);
    for (const std::string& c : GetParam().customers) bases.push_back(root / "quillor" / "Kunden" / utf8_path(c));
    for (const fs::path& base : bases) {
      std::string command;
      ASSERT_EQ(generate_base_folder(GetParam().size, base, command), 0) << command;
    }
  }

  // Every Export tree below `root`, keyed by the base folder's path relative to it.
  static std::map<std::string, std::map<std::string, std::string>> trees(const fs::path& root) {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_directory() && it->path().filename() == "Export") {
        out[fs::relative(it->path().parent_path(), root).generic_string()] = export_tree(it->path().parent_path());
        it.disable_recursion_pending();
      }
    return out;
  }

  // The lines of an output, in order where one folder is run, else sorted.
  std::vector<std::string> lines(const std::string& text) const {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
    }
    if (GetParam().customers.size() > 1) std::sort(out.begin(), out.end());
    return out;
  }

  ScratchFolder sandbox_;
};

TEST_P(WindowsPrograms, WriteWhatTheLinuxProgramsWrite) {
  if (!windows_programs()) GTEST_SKIP() << "set TARVEK_TEST_WINDOWS_PROGRAMS to the Windows build folder";
  const Case& c = GetParam();
  const fs::path linux_root = sandbox_ / "linux", windows_root = sandbox_ / "windows";
  generate(linux_root);
  generate(windows_root);
  fs::create_directories(sandbox_ / "capture_linux");
  fs::create_directories(sandbox_ / "capture_windows");

  const RunResult linux_run =
      run_program(Program{c.program, c.args, linux_root, {}, true}, sandbox_ / "capture_linux");
  const RunResult windows_run = run_program(Program{c.program, c.args, windows_root, {}}, sandbox_ / "capture_windows");
  EXPECT_EQ(windows_run.status, linux_run.status) << windows_run.err;
  // Customers come in the order the file system lists them, and Wine lists
  // a folder in an order of its own.
  EXPECT_EQ(lines(windows_run.out), lines(linux_run.out));
  EXPECT_EQ(windows_run.err, linux_run.err);

  const auto linux_trees = trees(linux_root), windows_trees = trees(windows_root);
  ASSERT_EQ(linux_trees.empty(), !c.exports) << "the Linux program wrote " << linux_trees.size() << " Export folders";
  for (const auto& [base, tree] : linux_trees) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(windows_trees.count(base)) << "the Windows program wrote no Export folder";
    EXPECT_EQ(difference(windows_trees.at(base), tree), "");
  }
  EXPECT_EQ(windows_trees.size(), linux_trees.size());
}

INSTANTIATE_TEST_SUITE_P(
    Compare, WindowsPrograms,
    ::testing::Values(Case{"DealerInItsBaseFolder", TARVEK2_BINARY, {}, "S", {}, true},
                      Case{"CustomerFoldersWithUmlautsAndSpaces", TARVEK_BINARY, {}, "tiny",
                           {"Autohaus M\xc3\xbcller GmbH", "Kfz-Service Wei\xc3\x9f & S\xc3\xb6hne"}, true},
                      // The folder as an argument: Windows hands it over in UTF-16.
                      Case{"StatusOfAFolderNamedOnTheCommandLine", TARVEK_STATUS_BINARY,
                           {"--json", "quillor/Kunden/Autohaus M\xc3\xbcller GmbH"}, "tiny",
                           {"Autohaus M\xc3\xbcller GmbH"}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::testing
