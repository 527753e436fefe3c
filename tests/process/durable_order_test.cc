// Durable order of a month's files. The XML file marks a month as done, so it
// must never survive a power loss that the files beside it do not survive.
// The shipped program runs under strace on a generated base folder, and the
// system calls it made must show, for every month written:
//   1. each file is flushed before it is renamed: fsynced under its
//      temporary name, or by a syncfs of its file system since the month's
//      files began (after the previous month's XML file);
//   2. the reports and the CSV copy are renamed into place;
//   3. then the info folder and the year folder are fsynced;
//   4. then the XML file is renamed into place;
//   5. then the year folder is fsynced again, before any further rename.
// The trace shows the path of every synced descriptor (strace -y).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_runs.h"

namespace tarvek::testing {
namespace {

struct Event {
  enum Kind { kRename, kFsync, kSyncfs } kind;
  std::string from, to;  // rename: both paths; fsync: `to` is the synced path
};

// The lines of a trace of "strace -f", each call whole: a call that another
// thread's call interrupted is split into "<unfinished ...>" and
// "<... name resumed>" lines, which are joined here at the resumed one, where
// the call returned.
std::vector<std::string> whole_calls(const std::string& trace) {
  std::vector<std::string> out;
  std::map<std::string, std::string> unfinished;  // by the thread's number
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string thread = line.substr(0, line.find(' '));
    if (const std::size_t cut = line.find(" <unfinished ...>"); cut != std::string::npos) {
      unfinished[thread] = line.substr(0, cut);
      continue;
    }
    if (const std::size_t resumed = line.find(" resumed>"); resumed != std::string::npos) {
      const auto begun = unfinished.find(thread);
      if (begun != unfinished.end()) {
        line = begun->second + line.substr(resumed + 9);
        unfinished.erase(begun);
      }
    }
    out.push_back(line);
  }
  return out;
}

// The renames and fsyncs of a trace of "strace -f -y", in order.
std::vector<Event> events_of(const std::string& trace) {
  std::vector<Event> out;
  for (std::string line : whole_calls(trace)) {
    if (line.find(" = 0") == std::string::npos) continue;  // failed calls change nothing
    if (line.find("rename") != std::string::npos) {
      std::vector<std::string> quoted;
      for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
        std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        quoted.push_back(line.substr(at + 1, end - at - 1));
        at = end;
      }
      if (quoted.size() >= 2) out.push_back({Event::kRename, quoted.front(), quoted.back()});
    } else if (line.find("fsync(") != std::string::npos || line.find("syncfs(") != std::string::npos) {
      std::size_t open = line.find('<'), close = line.find('>', open);
      const Event::Kind kind = line.find("syncfs(") != std::string::npos ? Event::kSyncfs : Event::kFsync;
      if (open != std::string::npos && close != std::string::npos)
        out.push_back({kind, "", line.substr(open + 1, close - open - 1)});
    }
  }
  return out;
}

std::ptrdiff_t find_event(const std::vector<Event>& events, Event::Kind kind, const std::string& path,
                          std::size_t from = 0, std::size_t to = SIZE_MAX) {
  for (std::size_t i = from; i < std::min(to, events.size()); ++i)
    if (events[i].kind == kind && events[i].to == path) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// Runs tarvek2 in `base` under strace; the renames and fsyncs it made.
void traced_run(const ScratchFolder& sandbox, const fs::path& base, std::vector<Event>& events) {
  const fs::path trace = sandbox / "trace";
  // The leak check of a sanitizer build traces the process itself, which
  // strace already does: it is switched off for this run.
  pid_t pid = start_program(
      Program{"/usr/bin/strace",
              {"-f", "-y", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
               "trace=rename,renameat,renameat2,fsync,syncfs", "-o", trace.string(), TARVEK2_BINARY},
              base,
              {}},
      sandbox / "stdout", sandbox / "stderr");
  ASSERT_TRUE(exited_cleanly(wait_for(pid, std::chrono::minutes(5))))
      << "strace (installed by test.sh) or the program failed: " << read_file(sandbox / "stderr");
  events = events_of(read_file(trace));
}

// The files the month of the XML file `xml` put in place before it: its CSV
// copy and the reports it has.
std::vector<fs::path> files_beside(const fs::path& xml, const std::string& tag) {
  const fs::path year = xml.parent_path(), info = year / "info";
  std::vector<fs::path> beside = {year / ("export_" + tag + ".csv")};
  for (const char* report : {"debug_", "ungueltig_", "ignoriert_"})
    if (fs::exists(info / (report + tag + ".csv"))) beside.push_back(info / (report + tag + ".csv"));
  return beside;
}

// Steps 1 to 5 above for the month of the XML file `xml_file`.
void expect_durable_month(const std::vector<Event>& events, const fs::path& xml_file, const std::string& tag) {
  const fs::path year = xml_file.parent_path(), info = year / "info";
  const std::ptrdiff_t xml = find_event(events, Event::kRename, xml_file.string());
  ASSERT_GE(xml, 0) << "the XML file was not renamed into place";
  const std::vector<fs::path> beside = files_beside(xml_file, tag);
  ASSERT_GE(beside.size(), 3u) << "the month lacks its CSV copy or reports";

  std::ptrdiff_t last_beside = -1;
  for (const fs::path& file : beside) {
    const std::ptrdiff_t at = find_event(events, Event::kRename, file.string());
    ASSERT_GE(at, 0) << file << " was not renamed into place";
    EXPECT_LT(at, xml) << file << " was renamed after the XML file";
    last_beside = std::max(last_beside, at);
  }
  // The month's files began after the last XML file put in place before them.
  std::size_t month_start = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(xml); ++i)
    if (events[i].kind == Event::kRename && fs::path(events[i].to).extension() == ".xml") month_start = i + 1;
  for (const fs::path& file : beside) {
    const std::ptrdiff_t at = find_event(events, Event::kRename, file.string());
    bool flushed = find_event(events, Event::kFsync, events[at].from, 0, at) >= 0;
    for (std::size_t i = month_start; i < static_cast<std::size_t>(at); ++i)
      flushed = flushed || events[i].kind == Event::kSyncfs;
    EXPECT_TRUE(flushed) << file << " not flushed before rename";
  }
  EXPECT_GE(find_event(events, Event::kFsync, events[xml].from, 0, xml), 0) << "XML file not synced before rename";
  EXPECT_GE(find_event(events, Event::kFsync, info.string(), last_beside + 1, xml), 0)
      << "info folder not synced between the last report and the XML file";
  EXPECT_GE(find_event(events, Event::kFsync, year.string(), last_beside + 1, xml), 0)
      << "year folder not synced between the last report and the XML file";
  std::size_t next_rename = xml + 1;
  while (next_rename < events.size() && events[next_rename].kind != Event::kRename) ++next_rename;
  EXPECT_GE(find_event(events, Event::kFsync, year.string(), xml + 1, next_rename), 0)
      << "year folder not synced after the XML file";
}

TEST(DurableOrder, ReportsAndFoldersReachTheDiskBeforeTheXmlFile) {
  if (windows_programs()) GTEST_SKIP() << "traces the system calls with strace: Linux programs only";
  const ScratchFolder sandbox;
  std::string command;
  ASSERT_EQ(generate_base_folder("tiny", sandbox / "base", command), 0) << command;
  // The program names its files from its working directory, which the
  // system gives without symbolic links; so does strace for a descriptor.
  const fs::path base = fs::canonical(sandbox / "base");
  std::vector<Event> events;
  ASSERT_NO_FATAL_FAILURE(traced_run(sandbox, base, events));

  int months = 0;
  for (const auto& entry : fs::recursive_directory_iterator(base / "Export")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".xml" || name.rfind("export_", 0) != 0) continue;
    ++months;
    const std::string tag = name.substr(7, 7);  // YYYY-MM
    SCOPED_TRACE(tag);
    expect_durable_month(events, entry.path(), tag);
  }
  EXPECT_EQ(months, 12) << "the generated folder should give twelve months";
}

}  // namespace
}  // namespace tarvek::testing
