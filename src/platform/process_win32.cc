// windows.h first: shellapi.h builds on its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/process.h"
#include "platform/wide_text_win32.h"

namespace tarvek::platform {

unsigned long process_id() { return GetCurrentProcessId(); }

std::tm local_time(std::time_t when) {
  std::tm out{};
  ::localtime_s(&out, &when);
  return out;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  // main's argv holds the arguments in the ANSI code page, which loses every
  // character outside it; the wide command line holds them all.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(to_utf8(wide[i]));
  LocalFree(wide);
  return out;
}

namespace {

// True when `handle` is a console (a file or a pipe has no console mode).
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

// Writes `text` to the console `handle`, in pieces the oldest consoles take;
// a pair of surrogates stays in one piece.
bool write_console(HANDLE handle, std::u16string_view text) {
  constexpr std::size_t kPiece = 8192;
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), kPiece);
    if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    DWORD written = 0;
    if (!WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()), static_cast<DWORD>(n), &written,
                       nullptr) ||
        written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

// The route of the standard stream `stream` whose handle is `which`.
std::unique_ptr<StreamRoute> route(std::ostream& stream, FILE* file, DWORD which) {
  _setmode(_fileno(file), _O_BINARY);
  HANDLE handle = GetStdHandle(which);
  return std::make_unique<StreamRoute>(stream, is_console(handle),
                                       [handle](std::u16string_view text) { return write_console(handle, text); });
}

}  // namespace

StandardStreams::StandardStreams()
    : out_(route(std::cout, stdout, STD_OUTPUT_HANDLE)), err_(route(std::cerr, stderr, STD_ERROR_HANDLE)) {}

// Standard output's last line first, as it was written before the error's.
StandardStreams::~StandardStreams() {
  out_.reset();
  err_.reset();
}

}  // namespace tarvek::platform
