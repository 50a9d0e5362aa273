// Inside the window system: the letter of a menu-bar title that Alt opens it with, the same for
// every back-end (our own underlines it; the Win32 one marks it with & in the title it gives the
// system, so that the system's menus open with the same keys).
#pragma once

#include <string>
#include <vector>

// Where in titles[position] its letter stands: the first letter or digit (ASCII) of the title that
// no earlier title of the bar has taken, upper and lower case alike; -1 when it has none.
int MenuTitleLetterAt(const std::vector<std::string>& titles, int position);
