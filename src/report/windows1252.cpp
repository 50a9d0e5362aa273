// Windows-1252 to UTF-8 and back. Bytes below 0x80 are ASCII; 0xA0-0xFF are the Latin-1 code points; the
// row 0x80-0x9F holds the typographic extras below (its five unassigned bytes become U+FFFD).
// Control characters, which XML does not allow, are dropped on the way to UTF-8.
#include "report/report.h"

namespace {

constexpr uint16_t Row80[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88-8F
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Windows1252ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) continue;
    AppendUtf8(c >= 0x80 && c < 0xA0 ? Row80[c - 0x80] : c, &out);
  }
  return out;
}

size_t Utf8ToWindows1252(const char* text, size_t length, char* out, size_t room) {
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    size_t bytes;
    if (lead < 0x80) {
      cp = lead, bytes = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, bytes = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, bytes = 3;
    } else {
      return SIZE_MAX;
    }
    if (i + bytes > length) return SIZE_MAX;
    for (size_t k = 1; k < bytes; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return SIZE_MAX;
      cp = cp << 6 | (c & 0x3F);
    }
    i += bytes;
    // Only the shortest form of each character, as the program writes it.
    if ((bytes == 2 && cp < 0x80) || (bytes == 3 && cp < 0x800)) return SIZE_MAX;
    int byte = -1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      byte = static_cast<int>(cp);
    } else if (cp == 0xFFFD) {
      byte = 0x81;
    } else {
      for (int r = 0; r < 32; ++r)
        if (Row80[r] == cp && cp != 0xFFFD) byte = 0x80 + r;
    }
    if (byte < 0 || n == room) return SIZE_MAX;
    out[n++] = static_cast<char>(byte);
  }
  return n;
}
