// What a console shows: the program's UTF-8 text as the UTF-16 that the
// system's wide-character console call takes, and a stream buffer that hands
// a console its text whole lines at a time. Plain code, so that every system
// tests it; only Windows routes a standard stream through it (process.h).
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tarvek::platform {

// `utf8` as UTF-16; each byte that starts no well-formed sequence (a broken,
// overlong or surrogate one) becomes U+FFFD.
std::u16string console_text(std::string_view utf8);

// Hands a console its text: false when the console refused it.
using WideWriter = std::function<bool(std::u16string_view)>;

// A stream buffer that collects the bytes written and hands them on as
// UTF-16 whole lines at a time, so that a character of several bytes is
// never cut and a line reaches the console in one call. A flush hands on
// the lines complete so far; finish() also the last line without its end.
class ConsoleLineBuffer : public std::streambuf {
 public:
  explicit ConsoleLineBuffer(WideWriter write) : write_(std::move(write)) {}
  // Hands on everything collected; false when the console refused it.
  bool finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Hands on the complete lines collected, or all of it when `all`.
  bool hand_on(bool all);

  WideWriter write_;
  std::string pending_;
};

// Where one standard stream's text goes while this object lives: to a
// console, as UTF-16 lines through `write`; to anything else (a file, a
// pipe), as the bytes the program writes, unchanged. Afterwards the stream
// has its own buffer again, and the console has every byte written.
class StreamRoute {
 public:
  StreamRoute(std::ostream& stream, bool console, WideWriter write);
  ~StreamRoute();
  StreamRoute(const StreamRoute&) = delete;
  StreamRoute& operator=(const StreamRoute&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* own_ = nullptr;  // the stream's buffer, while the console's stands in
  std::unique_ptr<ConsoleLineBuffer> console_;
};

}  // namespace tarvek::platform
