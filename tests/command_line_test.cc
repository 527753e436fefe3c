// The command line of the export programs: -C DIR and their own options
// beside help and version, each mistake named; "/?" asks for help on Windows
// only; -C names the folder to run in.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/export_options.h"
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
    const char* mistake;     // the usage error; nullptr: none
    bool answered;           // help or version is answered instead of a run
    const char* run_folder;  // -C DIR when it runs; nullptr: none
    bool keep_going;
  };
  const std::vector<Case> cases = {
      {{}, nullptr, false, nullptr, false},
      {{"-C", "D:\\Kunden"}, nullptr, false, "D:\\Kunden", false},
      {{"--keep-going", "-C", "-x"}, nullptr, false, "-x", true},  // DIR is taken as it stands
      {{"-C", "a b", "--keep-going"}, nullptr, false, "a b", true},
      {{"-C", "a b", "--keep-going", "--keep-going"}, "--keep-going given twice", false, nullptr, false},
      {{"-C"}, "-C needs a DIR", false, nullptr, false},
      {{"-C", ""}, "-C needs a DIR", false, nullptr, false},
      {{"-C", "a", "-C", "b"}, "-C given twice", false, nullptr, false},
      {{"-Ca"}, "unknown option '-Ca'", false, nullptr, false},
      // A mistake wins over --help: a mistyped line in a scheduled job must
      // show up as a failure, not pass as a help request.
      {{"--help", "-C"}, "-C needs a DIR", false, nullptr, false},
      {{"-C", "a", "--version"}, nullptr, true, "a", false},
      {{"-C", "-h", "--version"}, nullptr, true, "-h", false},  // -h is the DIR here
      {{"/?"}, kWindows ? nullptr : "unknown argument '/?'", kWindows, nullptr, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE("tarvek" + shown);
    ScannedOptions scanned;
    try {
      const ExportCommand got = scan_export_command(
          c.args, export_options(true), [](std::string_view) { return std::nullopt; }, scanned);
      EXPECT_EQ(c.mistake, nullptr);
      EXPECT_EQ(scanned.help || scanned.version, c.answered);
      EXPECT_EQ(got.run_folder.value_or("(none)"), c.run_folder ? c.run_folder : "(none)");
      EXPECT_EQ(got.keep_going, c.keep_going);
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message, c.mistake ? c.mistake : "(none)");
    }
  }
  // tarvek2 has no batch options.
  ScannedOptions scanned;
  EXPECT_THROW(scan_export_command({"--keep-going"}, export_options(false),
                                   [](std::string_view) { return std::nullopt; }, scanned),
               UsageError);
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
  const std::string relative = run_folder(name);
  EXPECT_TRUE(fs::equivalent(testing::utf8_path(relative), base)) << relative;
  EXPECT_TRUE(testing::utf8_path(relative).is_absolute()) << relative;
  const std::string working = run_folder(std::nullopt);
  EXPECT_TRUE(fs::equivalent(testing::utf8_path(working), scratch.path())) << working;
  EXPECT_EQ(testing::error_of([] { run_folder(std::string("gone/below")); }),
            testing::shown("gone/below") + ": no such folder");
  EXPECT_EQ(testing::error_of([&] { run_folder((scratch / "plain").string()); }),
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
