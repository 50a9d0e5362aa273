// The command loop and the cancellation poll.
//
// The loop takes one message at a time; after the main window procedure has handled it, the loop
// carries out its own part of the pending command (it runs actions 1-5 to their end here). A long
// computation calls the poll, which dispatches everything waiting, so that the window stays usable;
// a command chosen meanwhile is handled by the window procedure, and its loop part is lost because
// the poll clears CommandCode. Both tell the status line what happens (see status_line.cpp), and both
// turn F1 into the program help command.
#include "actions/actions.h"
#include "base/process_state.h"
#include "log/log.h"
#include "resources/commands.h"
#include "shell/shell.h"
#include "shell/viewers/viewers.h"

WsMessage LastMessage{};

namespace {

void RunAction(uint32_t command) {
  switch (command) {
    case CmdAction1:
      Action1();
      break;
    case CmdAction2:
      Action2();
      break;
    case CmdAction3:
      Action3();
      break;
    case CmdAction4:
      Action4();
      break;
    case CmdAction5:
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
    RunStatus = RunGoOn;
    if (!WsGetMessage(&LastMessage)) break;
    TranslateHelpKey(&LastMessage);
    WsTranslateMessage(&LastMessage);
    WsDispatchMessage(&LastMessage);
    const uint32_t command = CommandCode;
    if (IsLoopAction(command)) {
      StatusActionBegins(command);
      RunAction(command);
      // A cancel taken after the last run that polled leaves SquareDone behind.
      const bool cancelled = CalcReturnCode == SquareDone && RunStatus == RunCancel;
      StatusActionEnds(cancelled ? RunCancel : CalcReturnCode);
    } else if (command == CmdCancel) {
      RunStatus = RunCancel;
      LogWriter(MsgCalculationCancelled, 0);
    } else if (command >= CmdLanguageDutch && command <= CmdLanguageGerman) {
      RedrawLogTail();
    } else if (command == CmdLogOnDisk) {
      RequestDiskLogging();
      StartLogging();
    } else if (command == CmdExit) {
      break;
    }
    StatusAfterMessage(LastMessage);
    // A quit or exit taken by a poll stays pending: a code left by a cancelled action (RunCancel) must not
    // turn it back into "go on".
    if (CalcReturnCode != SquareDone && RunStatus != RunQuit && RunStatus != RunExit)
      RunStatus = CalcReturnCode;
    if (RunStatus != RunGoOn && RunStatus != RunCancel) break;
  }
  RunStatus = RunQuit;
  CommandCode = 0;
}

void QuadrelPoll(uint32_t* commandCode, uint32_t* runStatus) {
  PlatformNotePoll();
  StatusPoll();
  for (;;) {
    *commandCode = 0;
    if (!WsPeekMessage(nullptr)) break;
    if (!WsGetMessage(&LastMessage)) {
      *runStatus = RunQuit;
      break;
    }
    TranslateHelpKey(&LastMessage);
    WsTranslateMessage(&LastMessage);
    WsDispatchMessage(&LastMessage);
    if (*runStatus != RunGoOn) break;
  }
  *commandCode = 0;
}
