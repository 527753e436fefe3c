// windows.h first: shellapi.h builds on its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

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

void plain_standard_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tarvek::platform
