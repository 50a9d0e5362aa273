// The main window procedure and the dialog procedure.
//
// Menu commands are stored in CommandCode for the command loop; the window procedure itself only
// does what must happen at once (also when the command arrives inside a computation's poll):
// graying state, language, viewers, dialogs, and the two demonstrations, which run right here.
#include <cstring>

#include "base/process_state.h"
#include "log/log.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewers/viewers.h"
#include "ssa/demo/demo.h"

// Turns window messages into menu commands, paints, key forwarding and menu graying.
// MainWindowProc dispatches to the local helpers, and Command records each command in CommandCode
// before acting on it. Actions 1 to 5 are only marked as begun here, through ActionBusy and
// RunStatus, while the two demonstrations run to completion inside the message. Those shared words
// also carry cancel and exit to whatever is computing. The graying is worked out afresh from
// ActionBusy, DiskLogChosen and ViewerOpenFlags each time a popup opens, so a command that changes
// them need not touch the entries' enabled state.
bool DiskLogChosen = false;

// The language commands are the catalogue's language numbers.
static_assert(CmdLanguageDutch == LanguageDutch && CmdLanguageEnglish == LanguageEnglish &&
              CmdLanguageGerman == LanguageGerman);

namespace {

// Refreshed by every message that MainWindowProc receives; CreateViewer passes it as the viewers'
// parent.
WsWindow g_mainWindow = 0;
WsWindow g_logViewer = 0;
WsWindow g_algorithmHelp = 0;
WsWindow g_programHelp = 0;

constexpr uint32_t kViewerExStyles = kWsExClientEdge | kWsExWindowEdge;
constexpr uint32_t kViewerStyles = kWsPopup | kWsChild | kWsVisible | kWsCaption | kWsVScrollBar |
                                   kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;

WsWindow CreateViewer(const char* className, const char* title, const WindowPlace& place) {
  return WsCreateWindow(kViewerExStyles, className, title, kViewerStyles, place.x, place.y, place.width,
                        place.height, g_mainWindow, 0);
}

// The header lines are drawn as their first 48 characters, blank-padded.
void DrawHeaderLine(WsDc dc, int32_t y, const char* text) {
  char line[48];
  // The padding lets a shorter text cover a longer one drawn earlier: the 33-character English
  // choice line has to overwrite the last letter of the 34-character Dutch one.
  std::memset(line, ' ', sizeof line);
  const size_t length = std::strlen(text);
  // Longer text is cut at 48 characters. The buffer has no terminating zero, which is why
  // WsTextOut gets its size.
  std::memcpy(line, text, length < sizeof line ? length : sizeof line);
  WsTextOut(dc, 15, y, line, sizeof line);
}

void Paint(WsWindow window) {
  WsPaint paint{};
  const WsDc dc = WsBeginPaint(window, &paint);
  const bool dutch = CurrentLanguage == LanguageDutch;  // German uses the English lines
  DrawHeaderLine(dc, 10, dutch ? "Quadrel programma" : "Quadrel Program");
  DrawHeaderLine(dc, 30, dutch ? "Selecteer 'Actie' en maak een keus" : "Select 'Action' and make a choice");
  WsEndPaint(window, &paint);
}

// Scroll keys reach the main window, not the viewer, so the request is passed on as a scroll
// message to the viewer that LastViewer names. Other keys, and a LastViewer that names none of the
// three, are dropped.
void ForwardScrollKey(uint64_t key) {
  const uint32_t request = ScrollCodeOfKey(key);
  if (request == NoScrollCode) return;
  WsWindow target = 0;
  switch (LastViewer) {
    case ViewerLog:
      target = g_logViewer;
      break;
    case ViewerAlgorithmHelp:
      target = g_algorithmHelp;
      break;
    case ViewerProgramHelp:
      target = g_programHelp;
      break;
    default:
      return;
  }
  WsSendMessage(target, kWsVScroll, WsPackScroll(request, 0), 0);  // a closed viewer gets nothing
}

// The only language change of the running program: language, separator and menu together.
void SwitchLanguage(WsWindow window, uint32_t language) {
  // Must come first: the repaint and the log line below both read the current language.
  SetLanguage(language);
  const uint32_t resource = language == LanguageDutch     ? MenuDutch
                            : language == LanguageEnglish ? MenuEnglish
                                                          : MenuGerman;
  const WsMenu old = WsGetMenu(window);
  const WsMenu menu = WsLoadMenu(resource);
  // If the menu cannot be loaded, the old one stays in place although the language has already
  // changed.
  if (menu) {
    WsSetMenu(window, menu);
    // The old menu is destroyed only once the window has its replacement, and not when both
    // handles are the same, since that would destroy the menu in use.
    if (old && old != menu) WsDestroyMenu(old);
  }
  WsInvalidateRect(window, nullptr, false);
  WsUpdateWindow(window);
  LogWriter(MsgChangeLanguage, 0);  // in the new language
}

// Any language other than Dutch or English gets the German dialog.
void ShowDialog(WsWindow window, uint32_t dutch, uint32_t english, uint32_t german) {
  const uint32_t id = CurrentLanguage == LanguageDutch     ? dutch
                      : CurrentLanguage == LanguageEnglish ? english
                                                           : german;
  WsDialogBox(id, window, DialogProc, 0);
}

void Command(WsWindow window, uint32_t command) {
  CommandCode = command;
  switch (command) {
    case CmdAction1:
    case CmdAction2:
    case CmdAction3:
    case CmdAction4:
    case CmdAction5:
      // Stays 1 after this message, which keeps the action entries grayed until cancel or exit
      // clears it.
      ActionBusy = 1;
      // Overwrites a cancel left from an earlier run, which would otherwise still be standing when
      // the new action starts.
      RunStatus = RunGoOn;
      break;
    case CmdAction6:
      // Has to precede the demonstration: StatusActionEnds ignores a call when no action is marked
      // as running. The end notice is then chosen from the RunStatus left behind, for example
      // RunCancel gives the cancelled text.
      StatusActionBegins(command);
      Action6();
      StatusActionEnds(RunStatus);
      ActionBusy = 0;
      break;
    case CmdAction7:
      StatusActionBegins(command);
      Action7();
      StatusActionEnds(RunStatus);
      ActionBusy = 0;
      break;
    case CmdCancel:
      ActionBusy = 0;
      RunStatus = RunCancel;
      break;
    case CmdExit:
      ActionBusy = 0;
      // Logged on every exit command, whether or not an action is running.
      LogWriter(MsgCalculationCancelled, 0);
      RunStatus = RunExit;
      break;
    case CmdLanguageDutch:
    case CmdLanguageEnglish:
    case CmdLanguageGerman:
      // The command number serves directly as the language number, which the static_assert at the
      // top guarantees.
      SwitchLanguage(window, command);
      break;
    case CmdLogOnDisk:
      DiskLogChosen = true;
      WsCheckMenuEntry(WsGetSubMenu(WsGetMenu(window), 2), 0, true);
      break;
    case CmdShowLog:
      g_logViewer = CreateViewer("LogDisp", "Log info", GeometryTable[ScreenSizeIndex].log);
      break;
    case CmdHelpAlgorithm:
      g_algorithmHelp =
          CreateViewer("HelpDisp", "Help Quadrel / Voorbeeld", GeometryTable[ScreenSizeIndex].algorithmHelp);
      break;
    case CmdHelpProgram:
      g_programHelp =
          CreateViewer("HelpDisp2", "Help Program / Programma", GeometryTable[ScreenSizeIndex].programHelp);
      break;
    case CmdInfoProgram:
      ShowDialog(window, DialogProgramDutch, DialogProgramEnglish, DialogProgramGerman);
      break;
    case CmdInfoAuthor:
      ShowDialog(window, DialogAuthorDutch, DialogAuthorEnglish, DialogAuthorGerman);
      break;
    default:
      break;
  }
}

void Gray(WsMenu popup, int position, bool grayed) {
  WsEnableMenuEntry(popup, position, grayed ? kWsMenuGrayed : kWsMenuEnabled);
}

// Before a popup of the bar is shown: gray what may not be chosen now.
void MenuOpening(WsMenu popup, int64_t barPosition) {
  switch (barPosition) {
    case 0:
      for (int position = 0; position <= 6; ++position) Gray(popup, position, ActionBusy == 1);
      break;
    case 1: {
      // The entry of the current language is the grayed one.
      const bool dutch = CurrentLanguage == LanguageDutch;
      Gray(popup, 0, dutch);
      Gray(popup, 1, false);
      Gray(popup, 2, !dutch);
      break;
    }
    case 2:
      Gray(popup, 0, DiskLogChosen);
      // A fresh menu from a language change carries the check mark on as well.
      if (DiskLogChosen) WsCheckMenuEntry(popup, 0, true);
      Gray(popup, 1, (ViewerOpenFlags & LogViewerOpen) != 0);
      break;
    case 4:
      // Both entries test the same flag, so one open help viewer grays the two of them.
      Gray(popup, 0, (ViewerOpenFlags & HelpViewerOpen) != 0);
      Gray(popup, 1, (ViewerOpenFlags & HelpViewerOpen) != 0);
      break;
    default:
      break;
  }
}

}  // namespace

int64_t MainWindowProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  g_mainWindow = window;
  switch (message) {
    case kWsCreate:
      ActionBusy = 0;
      WsGetMenu(window);
      return 0;
    case kWsDestroy:
      WsPostQuitMessage(0);
      return 0;
    case kWsPaint:
      Paint(window);
      return 0;
    case kWsKeyDown:
      ForwardScrollKey(first);
      return 0;
    case kWsCommand:
      // Only the low 16 bits hold the command number: 0x10005 would give command 5.
      Command(window, static_cast<uint32_t>(first & 0xFFFF));
      return 0;
    case kWsMenuOpening:
      MenuOpening(static_cast<WsMenu>(first), second);
      return 0;
    default:
      return WsDefaultProc(window, message, first, second);
  }
}

// Rewrites the message in place, window included, so F1 pressed in another window still reaches
// the main window's Command. When it returns false the message is unchanged and can be handled as
// an ordinary key.
bool TranslateHelpKey(WsMessage* message) {
  if (message->message != kWsKeyDown || message->first != kWsKeyF1 || message->second != 0) return false;
  const WsWindow main = WsMainWindow();
  if (main == 0 || (ViewerOpenFlags & HelpViewerOpen) != 0) return false;
  message->window = main;
  message->message = kWsCommand;
  message->first = CmdHelpProgram;
  message->second = 0;
  return true;
}

bool DialogProc(WsWindow dialog, uint32_t message, uint64_t first, int64_t) {
  if (message == kWsCommand && (first == 1 || first == 2)) {
    // The button number becomes the dialog's result, which ShowDialog ignores, so OK and cancel
    // have the same effect.
    WsEndDialog(dialog, static_cast<int64_t>(first));
    return true;
  }
  return false;
}
