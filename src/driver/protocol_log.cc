#include "driver/protocol_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/atomic_file.h"
#include "table/error.h"
#include "table/latin1.h"
#include "table/table.h"

namespace tarvek {

ProtocolLog::~ProtocolLog() {
  // Nothing is buffered, so a failing close loses nothing.
  if (fd_ >= 0) ::close(fd_);
}

void ProtocolLog::open(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Error(path + ": cannot open protocol log: " + std::strerror(errno));
  fd_ = fd;
  path_ = path;
}

void ProtocolLog::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw Error(path_ + ": cannot close protocol log: " + std::strerror(errno));
}

void ProtocolLog::info(std::string_view latin1_message) { write_entry("INFO", latin1_message); }
void ProtocolLog::error(std::string_view latin1_message) { write_entry("ERROR", latin1_message); }

std::string protocol_log_entry(std::string_view level, std::string_view message) {
  std::string entry;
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
      append_utf8(entry, static_cast<unsigned char>(c));
    }
  }
  entry += "\r\n";
  return entry;
}

void ProtocolLog::write_entry(std::string_view level, std::string_view message) {
  if (fd_ < 0) return;
  const std::string entry = protocol_log_entry(level, message);
  // One write per entry, so that it reaches the file at once.
  if (!write_all(fd_, entry)) throw Error(path_ + ": cannot write protocol log: " + std::strerror(errno));
}

}  // namespace tarvek
