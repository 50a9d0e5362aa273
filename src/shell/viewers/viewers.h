// The log viewer (class LogDisp), the two help viewers (HelpDisp, HelpDisp2) and the log tail that
// the main window shows. The viewers share one design: fixed-pitch text, 16 pixels a line, a vertical
// scroll bar, navigation by line, page, top and bottom.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

// Which viewer last received a message: 0 none yet, or one of these.
constexpr uint32_t ViewerLog = 1;
constexpr uint32_t ViewerAlgorithmHelp = 2;
constexpr uint32_t ViewerProgramHelp = 3;
extern uint32_t LastViewer;

// Open marks, set by every message a viewer receives and cleared when it closes. Both help viewers
// share one mark, so the main window offers at most one help viewer and one log viewer at a time.
constexpr uint32_t LogViewerOpen = 1;
constexpr uint32_t HelpViewerOpen = 2;
extern uint32_t ViewerOpenFlags;

// Lines of the help texts (37 each, set at start-up); index 0 algorithm help, 1 program help.
extern uint32_t HelpLineCount[2];

// The scroll code of a navigation key: Up and Down a line, Page Up and Page Down a page, Home the
// top, End the bottom. Every other key, the left and right arrows included, gives NoScrollCode.
// The viewers read their own keys through it, and the main window forwards these keys to a viewer.
constexpr uint32_t NoScrollCode = 0xFFFF;
uint32_t ScrollCodeOfKey(uint64_t key);

int64_t LogViewerProc(WsWindow window, uint32_t message, uint64_t first, int64_t second);
int64_t AlgorithmHelpProc(WsWindow window, uint32_t message, uint64_t first, int64_t second);
int64_t ProgramHelpProc(WsWindow window, uint32_t message, uint64_t first, int64_t second);

// Draws the newest 35 lines of the memory log on the main window, newest at the bottom (y = 672)
// up to y = 128, at x = 10.
void RedrawLogTail();

// The help texts: 37 lines of 57 Windows-1252 characters, no line ends. help is 0 for the algorithm
// help, 1 for the program help; language 130 Dutch, 132 German, anything else English.
constexpr int HelpTextLines = 37;
constexpr int HelpTextColumns = 57;
const char* HelpText(int help, uint32_t language);

// For tests: every viewer back to its state at program start.
void ResetViewersForTesting();
