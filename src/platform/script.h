// The headless back-end's script grammar, internal to the window system (its tests drive it too).
#pragma once

#include <cstddef>
#include <cstdint>

// The headless script, one event a line, read only while the program waits in WsGetMessage:
//   113                  choose menu command 113 on the main window's bar: the popup that holds it
//                        opens (its owner gets kWsMenuOpening), then kWsCommand 113 is posted to the
//                        main window unless the entry is grayed (then a note goes to the errors)
//   key <name>...        key presses, to an open menu or dialog, else to the focused window: up down
//                        left right pageup pagedown home end enter escape tab space backspace insert
//                        delete f1..f12, a letter or digit; prefixes alt+ ctrl+ shift+
//   menu <position>      open the popup at that position of the main window's bar
//   close [<window>]     kWsClose to a window: main, a class name (its newest window), or the focused one
//   focus <window>       move the focus
//   resize <window> <width> <height>   new outer size in pixels (kWsSize follows)
//   screen               print the composed screen to the output
//   poll <k> <event>     deliver the event (any line above) at the k-th cancellation poll from now
//   # ...                a comment; blank lines are skipped too
// End of input closes the main window; once nothing is left to come, WsGetMessage returns quit (0).
// A bad line gets one line "script line N: ..." on the errors and is skipped; so does a line of more
// than 4,096 bytes (before its line end). Numbers are decimal digits only, and one out of its range
// gets its note. Lines are counted in 64 bits.
//
// Processes one headless script line at once, as if read from the script (for tests); line number
// as used in error messages. Returns false for a bad line (after writing its error). It works on
// our own window system (headless), whatever back-end runs.
bool PlatformScriptLine(const char* line, int64_t lineNumber);

// Events waiting for polls: at most 1,000,000, holding at most 128 MiB; a poll line beyond either gets
// its note and is skipped. Test seams: other limits (0: the built-in ones), and the count of lines read
// so far (the next line read from the script is this count + 1).
void PlatformSetPendingLimitsForTesting(size_t events, size_t bytes);
void PlatformSetScriptLineCountForTesting(int64_t lines);
