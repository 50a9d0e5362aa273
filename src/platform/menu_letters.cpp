/*
 * Replays the choice for every title from the first up to the asked one, because the letter a
 * title gets depends on those taken before it.
 */
#include "platform/menu_letters.h"

#include <cctype>

int MenuTitleLetterAt(const std::vector<std::string>& titles, int position) {
  std::string taken;
  for (int p = 0; p <= position && p < static_cast<int>(titles.size()); ++p) {
    int chosen = -1;
    const std::string& title = titles[static_cast<size_t>(p)];
    for (size_t i = 0; i < title.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(title[i]);
      if (c >= 0x80 || !std::isalnum(c)) continue;
      // With "File" and "Format", F is already taken, so position 1 yields index 1, the o.
      if (taken.find(static_cast<char>(std::toupper(c))) == std::string::npos) {
        chosen = static_cast<int>(i);
        break;
      }
    }
    if (p == position) return chosen;
    if (chosen >= 0)
      taken.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(title[chosen]))));
  }
  return -1;
}
