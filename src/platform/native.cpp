// There are no system windows to use here: the program's windows are always our own window
// system's (on a terminal or headless), and the dispatch goes straight to it.
#include "platform/back_ends.h"

namespace ws_native {

bool Wanted() {
  return false;
}

const WsApi* Start() {
  return nullptr;
}

void Shutdown() {}

void NoteRun() {}

}  // namespace ws_native
