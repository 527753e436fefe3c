// The protocol log of a period: leveled entries in one file at a time.
// Messages come as Latin-1 and are written in UTF-8, each entry
// "LEVEL:root:<message>" with CR LF after every line of it. An entry reaches
// the file when it is made, so a failure later leaves it there. The run owns
// one log and reopens it for every period; runs follow one another, so one
// log file is open at a time in the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tarvek {

// The message of the no-data stop. As the last entry of a month's log it
// tells a month without data from one that failed.
inline constexpr std::string_view kNoDataMessage = "ABBRUCH!!! Keine Daten vorhanden!";

// The bytes of one entry as they go into the file: "LEVEL:root:", the message
// in UTF-8 with its line breaks as CR LF, and a closing CR LF; never fails.
std::string protocol_log_entry(std::string_view level, std::string_view latin1_message);

class ProtocolLog {
 public:
  // Writes on the system's own file system.
  ProtocolLog() : files_(real_) {}
  // Writes on `files`, which must outlive this log.
  explicit ProtocolLog(platform::FileSystem& files) : files_(files) {}
  // Closes the open log; nothing is buffered, so a failing close loses
  // nothing.
  ~ProtocolLog() = default;
  ProtocolLog(const ProtocolLog&) = delete;
  ProtocolLog& operator=(const ProtocolLog&) = delete;

  // Closes the open log, then creates `path` or empties it. Throws Error
  // "<path>: cannot open protocol log: <reason>".
  void open(const std::string& path);

  // One entry; the lines of a multi-line message after the first carry no
  // prefix. Without an open log nothing is written. Throws Error naming the
  // path when the write fails.
  void info(std::string_view latin1_message);
  void error(std::string_view latin1_message);

  // Closes the open log, if any. Throws Error naming the path when the
  // close fails.
  void close();

  // The path of the open (or last opened) log.
  const std::string& path() const { return path_; }

 private:

  void write_entry(std::string_view level, std::string_view message);

  platform::RealFileSystem real_;  // what files_ is unless another is given
  platform::FileSystem& files_;
  std::unique_ptr<platform::WritableFile> file_;  // null while no log is open
  std::string path_;
};

}  // namespace tarvek
