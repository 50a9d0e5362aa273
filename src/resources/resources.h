// The program's resources as data: the three menus (Dutch 250, English 251, German 253), the six
// dialog templates 142-147 and the program icon "EXAMICON". The window system keeps pointers into
// these tables, so they live for the whole process.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr uint32_t MenuDutch = 250;
constexpr uint32_t MenuEnglish = 251;
constexpr uint32_t MenuGerman = 253;

constexpr uint32_t DialogProgramEnglish = 142;
constexpr uint32_t DialogProgramDutch = 143;
constexpr uint32_t DialogProgramGerman = 144;
constexpr uint32_t DialogAuthorEnglish = 145;
constexpr uint32_t DialogAuthorDutch = 146;
constexpr uint32_t DialogAuthorGerman = 147;

constexpr int QuadrelMenuCount = 3;
constexpr int QuadrelDialogCount = 6;
extern const WsMenuResource QuadrelMenus[QuadrelMenuCount];
extern const WsDialogResource QuadrelDialogs[QuadrelDialogCount];

// The program icon: a small picture of character cells, named as the main window class asks for it.
struct IconResource {
  const char* name;
  int width, height;
  const char* const* rows;  // height rows of width characters
};
extern const IconResource ExamIcon;

// Hands the menus and dialogs to the window system (once, before the main window is created).
void RegisterQuadrelResources();
