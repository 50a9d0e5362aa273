// Windows-1252 to Unicode and UTF-8. Bytes below 0x80 and from 0xA0 up are the same code points
// as Latin-1; 0x80-0x9F hold the typographic characters below, and the five bytes that
// Windows-1252 leaves undefined become U+FFFD.
#include "platform/ws_internal.h"

namespace ws_own {
namespace {

constexpr char16_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88-8F
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98-9F
};

size_t PutUtf8(char32_t u, char* out) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (u >> 12));
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  return 3;
}

}  // namespace

char32_t WsCharToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

// Used by the compositor for the box-drawing characters (all below U+10000).
std::string WsUtf8Of(char32_t u) {
  char buffer[4];
  return std::string(buffer, PutUtf8(u, buffer));
}

}  // namespace ws_own

size_t WsToUtf8(const char* text, size_t length, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < length; ++i)
    n += ws_own::PutUtf8(ws_own::WsCharToUnicode(static_cast<unsigned char>(text[i])), out + n);
  return n;
}

std::string WsToUtf8(const char* text, size_t length) {
  std::string s(3 * length, '\0');
  s.resize(WsToUtf8(text, length, s.data()));
  return s;
}
