// A small program to reach the converters between the records of an HbvData
// document and a CSV table: xml2csv for editing records by hand, csv2xml to
// build a document of one period from such a table.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/program_options.h"
#include "export/clock.h"
#include "ledger/period.h"
#include "output/converters.h"
#include "platform/memory.h"
#include "table/error_text.h"
#include "table/table.h"

namespace {

// Kept apart from the details because main_with_options is given this short part alone, while
// --help prints both.
constexpr std::string_view kSynopsis =
    "usage: tarvek-convert xml2csv XMLFILE CSVFILE\n"
    "       tarvek-convert csv2xml --period YYYY-MM CSVFILE XMLFILE\n"
    "       tarvek-convert --help | --version\n";

constexpr std::string_view kDetails =
    "\n"
    "xml2csv  writes the Record elements of the HbvData document XMLFILE to CSVFILE\n"
    "         (Latin-1, ';' between fields, a header row of the element names).\n"
    "csv2xml  builds the HbvData document of the period YYYY-MM (month 01 to 12)\n"
    "         from the records of CSVFILE (Latin-1, ';') and writes it to XMLFILE.\n";

using tarvek::UsageError;

// The period of the --period value "YYYY-MM".
tarvek::Period period_option(const std::string& text) {
  // The fault tells a wrong shape from a wrong month, so that 2026-13 is answered with the range
  // of months and not with the pattern.
  const tarvek::ParsedPeriod parsed = tarvek::parse_period(text);
  switch (parsed.fault) {
    case tarvek::PeriodFault::kNone: break;
    case tarvek::PeriodFault::kShape: throw UsageError{"period '" + text + "' is not YYYY-MM"};
    case tarvek::PeriodFault::kMonth: throw UsageError{"period '" + text + "': month must be 01 to 12"};
  }
  // The dereference relies on the switch above: a fault of shape or month has already thrown.
  return *parsed.period;
}

// Picks the command from the first argument and checks the number of the others before a converter
// is called, so a usage error leaves the files untouched.
int run(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  const std::string& command = args[0];
  // Help and version count only in the first place and alone; with more arguments they are a
  // mistake.
  if (tarvek::is_help_or_version(command)) {
    if (args.size() != 1)
      throw UsageError{std::string(command == "--version" ? "--version" : "--help") + " takes no arguments"};
    tarvek::answer_help_or_version(command, std::string(kSynopsis) + std::string(kDetails), std::cout);
    return 0;
  }
  if (command == "xml2csv") {
    // The three are the command itself and the two files, in the order source, target.
    if (args.size() != 3) throw UsageError{"xml2csv needs XMLFILE and CSVFILE"};
    tarvek::convert_xml_to_csv(args[1], args[2]);
    return 0;
  }
  if (command == "csv2xml") {
    // The period option may stand before or after the two files.
    std::string period;
    std::vector<std::string> files;
    // Starts at 1 because args[0] is the command.
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--period") {
        if (i + 1 >= args.size()) throw UsageError{"--period needs a value YYYY-MM"};
        if (!period.empty()) throw UsageError{"--period given twice"};
        // The increment consumes the value, so the loop does not see it again as a file name.
        period = args[++i];
        // An empty string in `period` means that the option was not given yet. An empty value must
        // be refused, or the check for a second --period would miss it.
        if (period.empty()) throw UsageError{"--period needs a value YYYY-MM"};
      } else if (a.rfind("--period=", 0) == 0) {
        if (!period.empty()) throw UsageError{"--period given twice"};
        // Nine is the length of "--period=", so --period=2026-03 leaves 2026-03.
        period = a.substr(9);
        if (period.empty()) throw UsageError{"--period needs a value YYYY-MM"};
      } else if (a.size() > 1 && a[0] == '-') {
        throw UsageError{"unknown option '" + a + "'"};
      } else {
        // A lone "-" also lands here, since the option test asks for more than one character.
        files.push_back(a);
      }
    }
    if (period.empty()) throw UsageError{"csv2xml needs --period YYYY-MM"};
    if (files.size() != 2) throw UsageError{"csv2xml needs CSVFILE and XMLFILE"};
    // The period is checked while the arguments are worked out, so a bad one throws before the
    // converter starts. The time of conversion is passed in as a value.
    tarvek::convert_csv_to_xml(files[0], files[1], period_option(period), tarvek::local_now());
    return 0;
  }
  throw UsageError{"unknown command '" + command + "'"};
}

}  // namespace

int main(int argc, char** argv) {
  tarvek::platform::tune_allocator();
  // Takes argc and argv as they are and calls run with the arguments as strings; run throws
  // UsageError for mistakes and returns 0 when done.
  return tarvek::main_with_options("tarvek-convert", kSynopsis, argc, argv, run);
}
