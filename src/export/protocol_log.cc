/*
 * Keeps one log file open at a time and turns each message into a whole UTF-8 entry before writing
 * it. Both levels go through write_entry, which does nothing until open has succeeded. Failures of
 * the file system become Errors that name the path.
 */
#include "export/protocol_log.h"

#include <utility>

#include "platform/folder.h"
#include "table/error.h"
#include "table/latin1.h"
#include "table/table.h"

namespace tarvek {

void ProtocolLog::open(const std::string& path) {
  close();
  std::unique_ptr<platform::WritableFile> file;
  if (const platform::SystemError error = files_.create_or_empty(path, file))
    throw Error(platform::shown_path(path) + ": cannot open protocol log: " + error.reason());
  // Reached only once the file is open: after a failure no log is open and path_ still names the
  // earlier one.
  file_ = std::move(file);
  path_ = path;
}

void ProtocolLog::close() {
  if (!file_) return;
  const platform::SystemError error = file_->close();
  // Dropped before the error is thrown, so closing again after a failure does nothing.
  file_.reset();
  if (error) throw Error(platform::shown_path(path_) + ": cannot close protocol log: " + error.reason());
}

void ProtocolLog::info(std::string_view latin1_message) { write_entry("INFO", latin1_message); }
void ProtocolLog::error(std::string_view latin1_message) { write_entry("ERROR", latin1_message); }

std::string protocol_log_entry(std::string_view level, std::string_view message) {
  std::string entry;
  // 6 is the length of ":root:" and 2 the closing CR LF; the eighth leaves room for characters
  // that grow to two bytes.
  entry.reserve(level.size() + 6 + message.size() + message.size() / 8 + 2);
  entry += level;
  entry += ":root:";
  for (std::size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (c == '\n') {
      entry += "\r\n";
    } else if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
      // A CR LF already in the message is one line break, not two.
      continue;
    } else {
      // Where char is signed, a byte such as 0xE4 would be negative without the cast.
      append_utf8(entry, static_cast<unsigned char>(c));
    }
  }
  entry += "\r\n";
  return entry;
}

void ProtocolLog::write_entry(std::string_view level, std::string_view message) {
  if (!file_) return;
  const std::string entry = protocol_log_entry(level, message);
  // One write per entry, so that it reaches the file at once.
  if (const platform::SystemError error = file_->write(entry))
    throw Error(platform::shown_path(path_) + ": cannot write protocol log: " + error.reason());
}

}  // namespace tarvek
