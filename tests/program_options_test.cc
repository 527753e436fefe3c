/*
 * Checks how scan_options splits a command line into flags, options with values and operands, and
 * which mistake it reports. The cases go through the helper scan, which turns every outcome into
 * one Scan value: the options, the operands in the order the callback got them, and the message of
 * a thrown UsageError. The tests compare those fields with the expected results. They share only
 * the constant rule table, so they may run in any order.
 */
#include "cli/program_options.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarvek {
namespace {

// The options of tarvek-explain: two flags and one option with a value.
const std::vector<OptionRule> kRules = {{"--json", ""}, {"--totals", ""}, {"--month", "YYYY-MM"}};

struct Scan {
  // Stays default-constructed when scan_options throws, as the assignment is then never reached;
  // operands taken before the mistake are kept all the same.
  ScannedOptions options;
  std::vector<std::string> operands;
  std::string error;  // the UsageError's message; empty: none
};

// Scans `args`; an operand "MORE" is refused as a program refuses a surplus
// operand.
Scan scan(const std::vector<std::string>& args) {
  Scan out;
  try {
    out.options = scan_options(args, kRules, [&](const std::string& operand) {
      // Passes out through scan_options into the same catch as the scanner's own errors, so the
      // cases can show which of two mistakes is met first.
      if (operand == "MORE") throw UsageError{"unexpected argument 'MORE'"};
      out.operands.push_back(operand);
    });
  } catch (const UsageError& e) {
    out.error = e.message;
  }
  return out;
}

TEST(ProgramOptions, MistakesAreTheFirstUsageErrorMet) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // An empty value counts as missing, whether it is an argument of its own or follows "=". A
  // repeat is reported before its value is judged: "--month 2024-03 --month=" is "given twice",
  // not "needs YYYY-MM".
  const std::vector<Case> cases = {
      {{"--month"}, "--month needs YYYY-MM"},
      {{"--month", ""}, "--month needs YYYY-MM"},
      {{"--month="}, "--month needs YYYY-MM"},
      {{"--month", "2024-03", "--month", "2024-04"}, "--month given twice"},
      {{"--month=2024-03", "--month", "2024-03"}, "--month given twice"},
      {{"--month", "2024-03", "--month="}, "--month given twice"},
      {{"--json", "KEY", "--json"}, "--json given twice"},
      {{"--json=yes"}, "unknown option '--json=yes'"},  // a flag takes no value
      {{"--months=2024-03"}, "unknown option '--months=2024-03'"},
      {{"--bogus", "MORE"}, "unknown option '--bogus'"},
      {{"MORE", "--bogus"}, "unexpected argument 'MORE'"},
      {{"-x"}, "unknown option '-x'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(scan(c.args).error, c.error);
  }
}

TEST(ProgramOptions, OptionsAndOperandsInOrder) {
  struct Case {
    std::vector<std::string> args;
    std::set<std::string, std::less<>> flags;
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> operands;
  };
  // Values are not checked against the YYYY-MM of the rule, so "--json" and "=x" both pass as
  // months. Only the first "=" parts name from value.
  const std::vector<Case> cases = {
      {{}, {}, {}, {}},
      {{"KEY", "--json", "FOLDER"}, {"--json"}, {}, {"KEY", "FOLDER"}},
      {{"--month", "2024-03", "--totals"}, {"--totals"}, {{"--month", "2024-03"}}, {}},
      {{"--month=2024-03", "KEY"}, {}, {{"--month", "2024-03"}}, {"KEY"}},
      {{"--month", "--json"}, {}, {{"--month", "--json"}}, {}},  // the next argument is the value
      {{"--month==x"}, {}, {{"--month", "=x"}}, {}},
      {{"-", "--", "--json", "-x"}, {}, {}, {"-", "--json", "-x"}},  // "--" ends the options
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const Scan s = scan(c.args);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.options.flags, c.flags);
    EXPECT_EQ(s.options.values, c.values);
    EXPECT_EQ(s.operands, c.operands);
    EXPECT_FALSE(s.options.help || s.options.version);
  }
}

// Neither option has a rule in kRules. Help does not end the scan: KEY after it still arrives as
// an operand.
TEST(ProgramOptions, HelpAndVersionAreNotedBesideTheOthers) {
  for (const char* help : {"-h", "--help"}) {
    const Scan s = scan({"--json", help, "KEY"});
    EXPECT_TRUE(s.options.help) << help;
    EXPECT_FALSE(s.options.version) << help;
    EXPECT_TRUE(s.options.has("--json")) << help;
    EXPECT_EQ(s.operands, std::vector<std::string>{"KEY"}) << help;
  }
  const Scan version = scan({"--version"});
  EXPECT_TRUE(version.options.version);
  EXPECT_FALSE(version.options.help);
  // A mistake beside them is still a mistake.
  EXPECT_EQ(scan({"--help", "--bogus"}).error, "unknown option '--bogus'");
}

TEST(ProgramOptions, ValueAndHasAnswerForWhatWasGiven) {
  const Scan s = scan({"--month=2024-03", "--totals"});
  EXPECT_EQ(s.options.value("--month"), std::optional<std::string>("2024-03"));
  EXPECT_EQ(s.options.value("--json"), std::nullopt);
  EXPECT_TRUE(s.options.has("--totals"));
  EXPECT_FALSE(s.options.has("--json"));
}

}  // namespace
}  // namespace tarvek
