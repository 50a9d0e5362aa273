// The command loop and the cancellation poll.
//
// The loop takes one message at a time; after the main window procedure has handled it, the loop
// carries out its own part of the pending command (it runs actions 1-5 to their end here). A long
// computation calls the poll, which dispatches everything waiting, so that the window stays usable;
// a command chosen meanwhile is handled by the window procedure, and its loop part is lost because
// the poll clears CommandCode.
#include "actions/actions.h"
#include "base/process_words.h"
#include "log/log.h"
#include "shell/shell.h"
#include "shell/viewers/viewers.h"

WsMessage LastMessage{};

namespace {

void RunAction(uint32_t command) {
  switch (command) {
    case 111:
      Action1();
      break;
    case 112:
      Action2();
      break;
    case 113:
      Action3();
      break;
    case 114:
      Action4();
      break;
    case 115:
      Action5();
      break;
    default:
      break;
  }
}

}  // namespace

void CommandLoop() {
  for (;;) {
    CommandCode = 0;
    RunStatus = 0;
    if (!WsGetMessage(&LastMessage)) break;
    WsTranslateMessage(&LastMessage);
    WsDispatchMessage(&LastMessage);
    const uint32_t command = CommandCode;
    if (command >= 111 && command <= 115) {
      RunAction(command);
    } else if (command == 117) {
      RunStatus = 10;
      LogWriter(18, 0);  // "Calculation cancelled"
    } else if (command >= 130 && command <= 132) {
      RedrawLogTail();
    } else if (command == 64) {
      RequestDiskLogging();
      StartLogging();
    } else if (command == 118) {
      break;
    }
    // A quit or exit taken by a poll stays pending: a code left by a cancelled action (10) must not
    // turn it back into "go on".
    if (CalcReturnCode != 0 && RunStatus != 1 && RunStatus != 9) RunStatus = CalcReturnCode;
    if (RunStatus != 0 && RunStatus != 10) break;
  }
  RunStatus = 1;
  CommandCode = 0;
}

void QuadrelPoll(uint32_t* commandCode, uint32_t* runStatus) {
  PlatformNotePoll();
  for (;;) {
    *commandCode = 0;
    if (!WsPeekMessage(nullptr)) break;
    if (!WsGetMessage(&LastMessage)) {
      *runStatus = 1;
      break;
    }
    WsTranslateMessage(&LastMessage);
    WsDispatchMessage(&LastMessage);
    if (*runStatus != 0) break;
  }
  *commandCode = 0;
}
