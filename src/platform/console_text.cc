#include "platform/console_text.h"

namespace tarvek::platform {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Collected bytes beyond this are handed on at the next line end without a
// flush, so that a long output without flushes does not pile up.
constexpr std::size_t kPendingBytes = std::size_t{64} << 10;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of the well-formed sequence at `at` and its length in `n`;
// n = 0 for none.
char32_t decode(std::string_view s, std::size_t at, std::size_t& n) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char lead = byte(0);
  n = 0;
  if (lead < 0x80) {
    n = 1;
    return lead;
  }
  // The sequence's length, the lead byte's bits, and the least code point
  // that needs that length (a smaller one is an overlong form).
  std::size_t len;
  char32_t cp, least;
  if ((lead & 0xE0) == 0xC0) {
    len = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if (!is_continuation(byte(i))) return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  n = len;
  return cp;
}

}  // namespace

std::u16string console_text(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t n;
    const char32_t cp = decode(utf8, at, n);
    if (n == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    at += n;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

bool ConsoleLineBuffer::hand_on(bool all) {
  const std::size_t end = all ? pending_.size() : pending_.rfind('\n') + 1;  // npos + 1 == 0
  if (end == 0) return true;
  const std::u16string text = console_text(std::string_view(pending_).substr(0, end));
  pending_.erase(0, end);
  return write_(text);
}

bool ConsoleLineBuffer::finish() { return hand_on(true); }

ConsoleLineBuffer::int_type ConsoleLineBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' && pending_.size() >= kPendingBytes && !hand_on(false)) return traits_type::eof();
  return c;
}

std::streamsize ConsoleLineBuffer::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.size() >= kPendingBytes && !hand_on(false)) return 0;
  return n;
}

int ConsoleLineBuffer::sync() { return hand_on(false) ? 0 : -1; }

StreamRoute::StreamRoute(std::ostream& stream, bool console, WideWriter write) : stream_(stream) {
  if (!console) return;
  stream_.flush();
  console_ = std::make_unique<ConsoleLineBuffer>(std::move(write));
  own_ = stream_.rdbuf(console_.get());
}

StreamRoute::~StreamRoute() {
  if (!console_) return;
  stream_.flush();
  console_->finish();
  stream_.rdbuf(own_);
}

}  // namespace tarvek::platform
