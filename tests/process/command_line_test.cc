// The command line of the shipped programs, run in a base folder that would
// export: --help and --version (on Windows /? too) answer on standard output
// with status 0, any other argument is named in one line on standard error
// with status 2, and in all these cases the folder is left as it was (no
// Export folder, no log). Without arguments the programs export as before;
// with -C DIR they export DIR, wherever they are started.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/version.h"
#include "program_runs.h"

namespace tarvek::testing {
namespace {

const fs::path kTestData = TARVEK_TEST_DATA;

enum class Out { kUsage, kVersion, kNothing };

struct Case {
  const char* program;
  std::vector<std::string> args;
  int status;
  Out out;
  const char* err;  // a text the one error line must hold; nullptr: no error output
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const char* program : {TARVEK2_BINARY, TARVEK_BINARY}) {
    out.push_back({program, {"--help"}, 0, Out::kUsage, nullptr});
    out.push_back({program, {"-h"}, 0, Out::kUsage, nullptr});
    out.push_back({program, {"--version"}, 0, Out::kVersion, nullptr});
    out.push_back({program, {"--verbose"}, 2, Out::kNothing, "'--verbose'"});
    out.push_back({program, {"Export"}, 2, Out::kNothing, "'Export'"});
    out.push_back({program, {""}, 2, Out::kNothing, "''"});
    // A stray argument beside --help is still a mistake.
    out.push_back({program, {"--help", "-x"}, 2, Out::kNothing, "'-x'"});
    out.push_back({program, {"-C"}, 2, Out::kNothing, "-C needs a DIR"});
    out.push_back({program, {"-C", "Export", "--help"}, 0, Out::kUsage, nullptr});
    // "/?" asks for help where the system has it so; elsewhere it is a path.
    if (windows_programs()) out.push_back({program, {"/?"}, 0, Out::kUsage, nullptr});
    else out.push_back({program, {"/?"}, 2, Out::kNothing, "'/?'"});
  }
  if (windows_programs()) {
    for (const char* program : {TARVEK_STATUS_BINARY, TARVEK_EXPLAIN_BINARY}) {
      out.push_back({program, {"/?"}, 0, Out::kUsage, nullptr});
    }
  }
#ifdef TARVEK_CONVERT_BINARY
  out.push_back({TARVEK_CONVERT_BINARY, {"--version"}, 0, Out::kVersion, nullptr});
  out.push_back({TARVEK_CONVERT_BINARY, {"--help"}, 0, Out::kUsage, nullptr});
  if (windows_programs()) out.push_back({TARVEK_CONVERT_BINARY, {"/?"}, 0, Out::kUsage, nullptr});
#endif
  return out;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base_);
    fs::copy(kTestData / "e2e_open_year" / "data", base_ / "data", fs::copy_options::recursive);
  }

  // Runs the program in the base folder; the exit status, -1 if it did not exit.
  int run(const std::string& program, const std::vector<std::string>& args) {
    RunResult r = run_program(Program{program, args, base_, {}}, sandbox_.path(), std::chrono::minutes(1));
    out_ = r.out;
    err_ = r.err;
    return r.status;
  }

  ScratchFolder sandbox_;
  const fs::path base_ = sandbox_ / "base";
  std::string out_, err_;
};

#ifdef TARVEK_CONVERT_BINARY
// The converter takes commands: a wrong command line names the mistake, shows
// the usage and exits 2, as the other programs do.
TEST_F(CommandLine, ConverterUsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> wrong = {
      {}, {"xml2csv"}, {"csv2xml", "a.csv", "b.xml"}, {"csv2xml", "--period", "2024-13", "a.csv", "b.xml"}, {"--bogus"}};
  for (const std::vector<std::string>& args : wrong) {
    SCOPED_TRACE(args.empty() ? std::string("(no arguments)") : args[0] + " ... (" + std::to_string(args.size()) + ")");
    EXPECT_EQ(run(TARVEK_CONVERT_BINARY, args), 2);
    EXPECT_EQ(err_.rfind("tarvek-convert: ", 0), 0u) << err_;
    EXPECT_NE(err_.find("usage: tarvek-convert"), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
  }
}
#endif

TEST_F(CommandLine, HelpVersionAndUnknownArgumentsTouchNothing) {
  const std::set<std::string> before = paths_below(base_);
  for (const Case& c : cases()) {
    const std::string name = fs::path(c.program).filename().string();
    std::string shown = name;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    EXPECT_EQ(run(c.program, c.args), c.status);
    switch (c.out) {
      case Out::kUsage:
        EXPECT_EQ(out_.rfind("usage: " + name + " ", 0), 0u) << out_;
        EXPECT_NE(out_.find("--version"), std::string::npos) << out_;
        if (name == "tarvek2" || name == "tarvek") {
          // The usage shows the base-folder layout and where the outputs go.
          for (const char* text : {"data/Kontenrahmen_uebersetzt.csv", "data/GuV_Bilanz_Salden*.csv", "Export/"})
            EXPECT_NE(out_.find(text), std::string::npos) << text << " not in\n" << out_;
        }
        break;
      case Out::kVersion:
        EXPECT_EQ(out_, "tarvek " + std::string(tarvek::kVersion) + "\n");
        break;
      case Out::kNothing:
        EXPECT_EQ(out_, "");
        break;
    }
    if (c.err) {
      ASSERT_FALSE(err_.empty());
      EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
      EXPECT_EQ(err_.rfind(name + ": ", 0), 0u) << err_;
      EXPECT_NE(err_.find(c.err), std::string::npos) << err_;
      EXPECT_NE(err_.find("--help"), std::string::npos) << err_;
    } else {
      EXPECT_EQ(err_, "");
    }
    EXPECT_EQ(paths_below(base_), before);
  }
}

// The same folder without arguments is exported: the cases above left it
// untouched because of their arguments, not because nothing would run.
TEST_F(CommandLine, WithoutArgumentsTheFolderIsExported) {
  for (const char* program : {TARVEK2_BINARY, TARVEK_BINARY}) {
    SCOPED_TRACE(program);
    fs::remove_all(base_ / "Export");
    EXPECT_EQ(run(program, {}), 0) << err_;
    EXPECT_TRUE(fs::is_directory(base_ / "Export")) << err_;
  }
}

// -C DIR exports DIR as a run started there would, from any working folder,
// named relative to it or in full (here below a folder that is no base
// folder, which a run there would export instead); a DIR that is no folder is
// a one-line error that writes nothing.
TEST_F(CommandLine, RunFolderOptionExportsThatFolder) {
  ScratchFolder dir;
  const fs::path elsewhere = dir / "elsewhere", base = dir / "Autohaus B\xc3\xa4r", root = dir / "root";
  std::string command;
  ASSERT_EQ(generate_base_folder("tiny", base, command), 0) << command;
  fs::create_directories(elsewhere / "data");
  fs::create_directories(root / "quillor" / "Kunden");
  ASSERT_EQ(run(TARVEK2_BINARY, {"-C", shown_working_folder(base)}), 0) << err_;
  const auto reference = export_tree(base);
  ASSERT_FALSE(reference.empty());
  fs::remove_all(base / "Export");

  struct Case {
    const char* program;
    std::vector<std::string> args;
    fs::path cwd, exported;
  };
  const std::vector<Case> cases = {
      {TARVEK2_BINARY, {"-C", "../Autohaus B\xc3\xa4r"}, elsewhere, base},
      {TARVEK2_BINARY, {}, base, base},
      {TARVEK_BINARY, {"-C", shown_working_folder(root)}, elsewhere, root / "quillor" / "Kunden" / "k1"},
      {TARVEK_BINARY, {"--keep-going", "-C", "root"}, dir.path(), root / "quillor" / "Kunden" / "k1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.program).filename().string() + " " + (c.args.empty() ? "" : c.args.back()));
    fs::remove_all(base / "Export");
    fs::remove_all(root / "quillor" / "Kunden" / "k1");
    fs::copy(base, root / "quillor" / "Kunden" / "k1", fs::copy_options::recursive);
    const RunResult r = run_program(Program{c.program, c.args, c.cwd, {}}, sandbox_.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(difference(export_tree(c.exported), reference), "");
    EXPECT_FALSE(fs::exists(elsewhere / "Export"));
  }

  for (const char* program : {TARVEK2_BINARY, TARVEK_BINARY}) {
    const std::string name = fs::path(program).filename().string();
    SCOPED_TRACE(name);
    const RunResult r = run_program(Program{program, {"-C", "no such/folder"}, elsewhere, {}}, sandbox_.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, name + ": " + (windows_programs() ? "no such\\folder" : "no such/folder") + ": no such folder\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(paths_below(elsewhere), std::set<std::string>{"data"});
  }
}

// A base folder deeper than the 260 characters of a classic Windows path
// exports as any other: the programs hand the system the long form of such
// paths.
TEST_F(CommandLine, ABaseFolderDeeperThan260CharactersExports) {
  ScratchFolder dir;
  const fs::path shallow = dir / "shallow";
  fs::path deep = dir.path();
  while (deep.string().size() < 300) deep /= "Buchhaltung Autohaus Kundenordner " + std::to_string(deep.string().size());
  deep /= "Autohaus M\xc3\xbcller GmbH";
  ASSERT_GT(shown_working_folder(deep).size(), 260u);
  std::string command;
  ASSERT_EQ(generate_base_folder("tiny", shallow, command), 0) << command;
  fs::create_directories(deep);
  fs::copy(shallow / "data", deep / "data", fs::copy_options::recursive);
  ASSERT_EQ(run(TARVEK2_BINARY, {"-C", shown_working_folder(shallow)}), 0) << err_;
  EXPECT_EQ(run(TARVEK2_BINARY, {"-C", shown_working_folder(deep)}), 0) << err_;
  EXPECT_EQ(err_, "");
  const auto reference = export_tree(shallow);
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(difference(export_tree(deep), reference), "");
}

}  // namespace
}  // namespace tarvek::testing
