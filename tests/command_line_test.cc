// The command line of the export programs: -C DIR and their own flags beside
// help and version, each mistake one line with exit status 2; "/?" asks for
// help on Windows only; -C names the folder to run in.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/program_options.h"
#include "platform/process.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(ExportArguments, WhatEachCommandLineGives) {
  struct Case {
    std::vector<std::string> args;
    int status;              // -1: the program runs
    const char* run_folder;  // -C DIR when it runs; nullptr: none
    bool keep_going;
    const char* err;  // the one error line; nullptr: none
  };
  const std::vector<Case> cases = {
      {{}, -1, nullptr, false, nullptr},
      {{"-C", "D:\\Kunden"}, -1, "D:\\Kunden", false, nullptr},
      {{"--keep-going", "-C", "-x"}, -1, "-x", true, nullptr},  // DIR is taken as it stands
      {{"-C", "a b", "--keep-going", "--keep-going"}, -1, "a b", true, nullptr},
      {{"-C"}, 2, nullptr, false, "tarvek: -C needs a DIR (see tarvek --help)\n"},
      {{"-C", ""}, 2, nullptr, false, "tarvek: -C needs a DIR (see tarvek --help)\n"},
      {{"-C", "a", "-C", "b"}, 2, nullptr, false, "tarvek: -C given twice (see tarvek --help)\n"},
      {{"-Ca"}, 2, nullptr, false, "tarvek: unknown argument '-Ca' (see tarvek --help)\n"},
      {{"--help", "-C"}, 2, nullptr, false, "tarvek: -C needs a DIR (see tarvek --help)\n"},
      {{"-C", "a", "--version"}, 0, nullptr, false, nullptr},
      {{"/?"}, kWindows ? 0 : 2, nullptr, false, kWindows ? nullptr : "tarvek: unknown argument '/?' (see tarvek --help)\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE("tarvek" + shown);
    std::ostringstream out, err;
    ExportArguments got;
    const std::optional<int> status = check_export_arguments("tarvek", "usage: tarvek\n", c.args, {"--keep-going"},
                                                             out, err, got);
    EXPECT_EQ(status.value_or(-1), c.status);
    EXPECT_EQ(err.str(), c.err ? c.err : "");
    if (c.status == -1) {
      EXPECT_EQ(got.run_folder.value_or("(none)"), c.run_folder ? c.run_folder : "(none)");
      EXPECT_EQ(got.flags.count("--keep-going") > 0, c.keep_going);
      EXPECT_EQ(out.str(), "");
    }
    if (c.status == 0) {
      EXPECT_FALSE(out.str().empty());
    }
  }
}

// The working directory of the test process, changed while it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : was_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(was_); }

 private:
  fs::path was_;
};

TEST(ExportArguments, TheRunFolderIsTheFullPathOfDirOrTheWorkingDirectory) {
  const testing::ScratchFolder scratch;
  const std::string name = "Autohaus M\xC3\xBC" "ller GmbH";
  const fs::path base = scratch / testing::utf8_path(name);
  fs::create_directories(base);
  testing::write_file(scratch / "plain", "x");
  const WorkingFolder in_scratch(scratch.path());
  const std::string relative = run_folder(ExportArguments{name, {}});
  EXPECT_TRUE(fs::equivalent(testing::utf8_path(relative), base)) << relative;
  EXPECT_TRUE(testing::utf8_path(relative).is_absolute()) << relative;
  const std::string working = run_folder(ExportArguments{});
  EXPECT_TRUE(fs::equivalent(testing::utf8_path(working), scratch.path())) << working;
  EXPECT_EQ(testing::error_of([] { run_folder(ExportArguments{std::string("gone/below"), {}}); }),
            testing::shown("gone/below") + ": no such folder");
  EXPECT_EQ(testing::error_of([&] { run_folder(ExportArguments{(scratch / "plain").string(), {}}); }),
            testing::shown((scratch / "plain").string()) + ": no such folder");
}

// tarvek-status, tarvek-explain and tarvek-convert take "/?" as --help where
// the system does, and as an operand elsewhere.
TEST(ProgramOptions, SlashQuestionMarkIsHelpOnlyOnWindows) {
  std::vector<std::string> operands;
  const ScannedOptions scanned =
      scan_options({"/?"}, {{"--json", ""}}, [&](const std::string& operand) { operands.push_back(operand); });
  EXPECT_EQ(scanned.help, kWindows);
  EXPECT_EQ(operands, kWindows ? std::vector<std::string>{} : std::vector<std::string>{"/?"});
  EXPECT_EQ(is_help("/?"), kWindows);
  EXPECT_EQ(is_help_or_version("/?"), kWindows);
  std::ostringstream out;
  EXPECT_EQ(answer_help_or_version("/?", "usage: x\n", out), kWindows);
  EXPECT_EQ(out.str(), kWindows ? "usage: x\n" : "");
}

}  // namespace
}  // namespace tarvek
