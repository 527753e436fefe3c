// What a console gets: the program's UTF-8 as UTF-16 for the wide-character
// console call, whole lines at a time; and a file or pipe the bytes as they
// are. Which of the two a standard stream is, the system tells at the start
// (platform/process.h); both routes are tested here on every system.
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tarvek {
namespace {

using platform::console_text;
using platform::StreamRoute;

TEST(ConsoleText, Utf8BecomesUtf16AndBrokenBytesTheReplacementCharacter) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"plain ASCII", "tarvek2: 3 months\n", u"tarvek2: 3 months\n"},
      {"umlauts and sharp s", "Autohaus B\xC3\xA4r, Wei\xC3\x9F & S\xC3\xB6hne", u"Autohaus B\u00E4r, Wei\u00DF & S\u00F6hne"},
      {"three bytes", "100 \xE2\x82\xAC", u"100 \u20AC"},
      {"beyond the basic plane: a surrogate pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"a Latin-1 byte", "K\xF6ln", u"K\uFFFDln"},
      {"an overlong slash", "a\xC0\xAF" "b", u"a\uFFFD\uFFFDb"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"a sequence cut off at the end", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"nothing", "", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(console_text(c.utf8), c.utf16) << c.what;
}

// The text handed to the console's wide call, one entry per call.
struct Console {
  std::vector<std::u16string> calls;
  bool refuse = false;
  platform::WideWriter writer() {
    return [this](std::u16string_view text) {
      calls.emplace_back(text);
      return !refuse;
    };
  }
};

TEST(StreamRoute, AFileOrPipeGetsTheBytesAsTheyAre) {
  std::ostringstream file;
  Console console;
  {
    StreamRoute route(file, false, console.writer());
    file << "Autohaus B\xC3\xA4r\n" << "no line end" << std::flush;
  }
  EXPECT_EQ(file.str(), "Autohaus B\xC3\xA4r\nno line end");
  EXPECT_TRUE(console.calls.empty());
}

TEST(StreamRoute, AConsoleGetsWholeLinesAsUtf16) {
  std::ostringstream own;
  Console console;
  {
    StreamRoute route(own, true, console.writer());
    // A character's bytes arrive in two writes, and a flush comes between
    // them: the console still gets the line whole, once it is complete.
    own << "Autohaus B\xC3" << std::flush;
    EXPECT_TRUE(console.calls.empty());
    own << "\xA4r\n" << std::flush;
    own << "kunde_1\nkunde_2\npart";
    own.flush();
    own << " of a line";
  }  // the rest goes at the end, without a line end of its own
  EXPECT_EQ(console.calls, (std::vector<std::u16string>{u"Autohaus B\u00E4r\n", u"kunde_1\nkunde_2\n", u"part of a line"}));
  EXPECT_EQ(own.str(), "");  // nothing went past the console
  own << "after";            // the stream has its own buffer again
  EXPECT_EQ(own.str(), "after");
}

TEST(StreamRoute, AConsoleThatRefusesTheTextFailsTheStream) {
  std::ostringstream own;
  Console console;
  console.refuse = true;
  StreamRoute route(own, true, console.writer());
  own << "line\n" << std::flush;
  EXPECT_TRUE(own.bad());
}

}  // namespace
}  // namespace tarvek
