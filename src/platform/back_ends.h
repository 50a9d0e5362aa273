// Inside the window system: the implementations of the window API behind the dispatch
// (dispatch.cpp), each operation of platform/ws_api.h under its Ws name in a namespace of its own.
//
//   ws_own     our own window system (queue, windows, menus, dialogs, painting, the compositor) with
//              the headless and the terminal back-ends; every build has it
//   ws_native  the system's own windows where there are any (Win32 in the Windows build, its
//              operations in namespace ws_win32 and reached through their table); elsewhere none
//              (native.cpp), and the dispatch then always goes straight to ws_own
#pragma once

#include "platform/backend.h"
#include "platform/ws_types.h"

// One implementation of the window API as a table.
struct WsApi {
#define WS_OPERATION(result, name, parameters, arguments) result(*Ws##name) parameters;
#include "platform/ws_api.h"
#undef WS_OPERATION
};

namespace ws_own {

#define WS_OPERATION(result, name, parameters, arguments) result Ws##name parameters;
#include "platform/ws_api.h"
#undef WS_OPERATION

// The back-end control of platform/backend.h for our own window system.
bool PlatformStart(const PlatformOptions* options);
void PlatformShutdown();
bool PlatformIsHeadless();
void PlatformNotePoll();
void PlatformRestoreTerminal();
bool PlatformScriptLine(const char* line, int64_t lineNumber);  // platform/script.h

}  // namespace ws_own

namespace ws_native {

// Whether the program is to use the system's windows: it was started on a desktop (standard input
// is neither a pipe nor a file). Always false where there are none.
bool Wanted();
// Starts them: the table of their operations, or nullptr when the desktop cannot be used.
const WsApi* Start();
void Shutdown();
// A timed run begins (PlatformNoteRun).
void NoteRun();

}  // namespace ws_native
