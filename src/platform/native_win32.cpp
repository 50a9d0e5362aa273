// The Win32 back-end of the window API: the program's windows, menus, dialogs, painting and scroll
// bars are the system's own, reached through USER32 and GDI32. Its operations are those of the list
// (platform/ws_api.h) in namespace ws_win32; the dispatch reaches them through their table
// (kWin32Api), which ws_native::Start gives it. The console's events are end_signals_win32.cpp's.
//
// Handles: a WsWindow is the HWND, a WsMenu the HMENU, a WsDc the HDC, each as its 32 bits (user
// and GDI handles are 32-bit values on 64-bit Windows too; they are sign-extended back).
//
// Messages: every class of ours has one window procedure, Thunk, which turns the Win32 messages
// that the program knows into ours (WM_COMMAND -> kWsCommand, WM_INITMENUPOPUP -> kWsMenuOpening,
// WM_VSCROLL -> kWsVScroll, ...) and calls the class's WsWindowProc; all others go straight to
// DefWindowProcA. WsDefaultProc inside such a call hands the message being processed, in its Win32
// form, to DefWindowProcA. The queue is the thread's own: WsGetMessage is GetMessageA, WsPeekMessage
// PeekMessageA without removal when a look is due (at a run's notice, else once a millisecond: see
// gLookDue), and the message last taken is kept whole, so that WsTranslateMessage and
// WsDispatchMessage give the system exactly what it delivered. Our message kWsUser + n is WM_APP + n.
//
// Menus are built from the registered menu resources with CreateMenu/AppendMenuA; dialogs are
// in-memory templates (DLGTEMPLATE, 8-point "MS Sans Serif", the resource's dialog units) shown with
// DialogBoxIndirectParamA. Text is drawn in a fixed-pitch font of 8 x 16 pixel cells.
#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/back_ends.h"
#include "platform/end_signals.h"
#include "platform/menu_letters.h"

namespace ws_win32 {

#define WS_OPERATION(result, name, parameters, arguments) result Ws##name parameters;
#include "platform/ws_api.h"
#undef WS_OPERATION

namespace {

HWND HwndOf(WsWindow window) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(window)));
}
WsWindow WindowOf(HWND window) {
  return static_cast<WsWindow>(reinterpret_cast<uintptr_t>(window));
}
HMENU HmenuOf(WsMenu menu) {
  return reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<int32_t>(menu)));
}
WsMenu MenuOf(HMENU menu) {
  return static_cast<WsMenu>(reinterpret_cast<uintptr_t>(menu));
}
HDC HdcOf(WsDc dc) {
  return reinterpret_cast<HDC>(static_cast<intptr_t>(static_cast<int32_t>(dc)));
}
WsDc DcOf(HDC dc) {
  return static_cast<WsDc>(reinterpret_cast<uintptr_t>(dc));
}

struct NativeClass {
  std::string name;
  WsWindowProc procedure;
  uint32_t menu;
};

// A Win32 message being handled by one of our window procedures.
struct Handling {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t ours;
};

struct NativeState {
  HINSTANCE instance = nullptr;
  HFONT font = nullptr;
  std::vector<NativeClass> classes;
  std::unordered_map<HWND, WsWindowProc> procedures;
  std::unordered_map<HWND, WsDialogProc> dialogProcedures;
  std::unordered_map<HDC, PAINTSTRUCT> paints;
  std::vector<HWND> created;  // creation order
  HWND main = nullptr;
  bool mainChosen = false;
  HWND statusBar = nullptr;  // the main window's status bar, made with its first text
  std::string statusText;
  bool statusPending = false;  // statusText is not on the status bar yet
  std::vector<Handling> handling;
  MSG last{};  // the message last taken, whole
  WsMessage lastOurs{};
  bool lastValid = false;
  WsDialogProc pendingDialog = nullptr;
  std::vector<const WsMenuResource*> menuResources;
  std::vector<const WsDialogResource*> dialogResources;
};
NativeState gNative;

// The poll's looks at the system's queue. A look (PeekMessageA) costs some 40,000 processor cycles
// under Wine, more than a whole 1,001-bit square, and the poll runs once per row of a classic
// square; so the queue is looked at only when a look is due: at the run notice (before the run's
// first cycle-counter reading, NoteRun) and otherwise once a millisecond has passed since a look
// found the queue empty, which a timer of the system's thread pool marks. A poll in between costs
// one load of the flag. While messages wait, every look is due.
std::atomic<bool> gLookDue{true};
PTP_TIMER gLookTimer = nullptr;

VOID CALLBACK LookFallsDue(PTP_CALLBACK_INSTANCE, PVOID, PTP_TIMER) {
  gLookDue.store(true, std::memory_order_release);
}

// The status line's text, when it has changed since the status bar last got it. Setting the text
// repaints the bar, which costs more than a short square under Wine, so a text that need not be
// drawn at once waits for a look in a run older than 100 ms (or for the queue's wait).
void ShowStatusText() {
  if (!gNative.statusPending || !gNative.statusBar) return;
  gNative.statusPending = false;
  SendMessageA(gNative.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(gNative.statusText.c_str()));
}

// The first console event (end_signals_win32.cpp), taken at a look at the queue or while the
// system's own loop of a menu or a modal dialog idles: the main window is closed as the user would
// close it; with none left, the program is to end.
void CloseForEndSignal() {
  if (!WsEndSignalWaiting() || !WsTakeEndSignal()) return;
  if (gNative.main && IsWindow(gNative.main))
    PostMessageA(gNative.main, WM_CLOSE, 0, 0);
  else
    PostQuitMessage(0);
}

// Messages that our numbers do not name keep their Win32 number above this mark.
constexpr uint32_t kNativeOnly = 0x40000000;

uint32_t KeyOf(WPARAM vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<uint32_t>(vk);
  switch (vk) {
    case VK_BACK:
      return kWsKeyBackspace;
    case VK_TAB:
      return kWsKeyTab;
    case VK_RETURN:
      return kWsKeyEnter;
    case VK_ESCAPE:
      return kWsKeyEscape;
    case VK_SPACE:
      return kWsKeySpace;
    case VK_UP:
      return kWsKeyArrowUp;
    case VK_DOWN:
      return kWsKeyArrowDown;
    case VK_LEFT:
      return kWsKeyArrowLeft;
    case VK_RIGHT:
      return kWsKeyArrowRight;
    case VK_PRIOR:
      return kWsKeyPageUp;
    case VK_NEXT:
      return kWsKeyPageDown;
    case VK_HOME:
      return kWsKeyHome;
    case VK_END:
      return kWsKeyEnd;
    case VK_INSERT:
      return kWsKeyInsert;
    case VK_DELETE:
      return kWsKeyDelete;
    default:
      break;
  }
  if (vk >= VK_F1 && vk <= VK_F12) return kWsKeyF1 + static_cast<uint32_t>(vk - VK_F1);
  return 0;
}

WPARAM VirtualKeyOf(uint32_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  for (WPARAM vk = 1; vk < 256; ++vk)
    if (KeyOf(vk) == key) return vk;
  return 0;
}

uint32_t Modifiers() {
  uint32_t m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= kWsModShift;
  if (GetKeyState(VK_CONTROL) < 0) m |= kWsModControl;
  if (GetKeyState(VK_MENU) < 0) m |= kWsModAlt;
  return m;
}

// A Win32 message as ours; 0 when the program has no number for it.
uint32_t ToOurs(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint64_t* first, int64_t* second) {
  *first = 0;
  *second = 0;
  switch (message) {
    case WM_CREATE:
      return kWsCreate;
    case WM_DESTROY:
      return kWsDestroy;
    case WM_SIZE:
      *second = WsPackSize(LOWORD(lParam), HIWORD(lParam));
      return kWsSize;
    case WM_SHOWWINDOW:
      *first = wParam ? 1 : 0;
      return kWsShow;
    case WM_PAINT:
      return kWsPaint;
    case WM_CLOSE:
      return kWsClose;
    case WM_KEYDOWN: {
      const uint32_t key = KeyOf(wParam);
      if (!key) return 0;
      *first = key;
      *second = Modifiers();
      return kWsKeyDown;
    }
    case WM_CHAR:
      *first = wParam & 0xFF;
      return kWsChar;
    case WM_COMMAND:
      *first = LOWORD(wParam);
      return kWsCommand;
    case WM_VSCROLL: {
      const uint32_t code = LOWORD(wParam);
      int32_t thumb = HIWORD(wParam);
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (window && GetScrollInfo(window, SB_VERT, &info)) thumb = info.nTrackPos;
      }
      *first = WsPackScroll(code, thumb);
      return kWsVScroll;
    }
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) return 0;  // the system menu
      *first = MenuOf(reinterpret_cast<HMENU>(wParam));
      *second = LOWORD(lParam);
      return kWsMenuOpening;
    case WM_QUIT:
      *first = wParam;
      return kWsQuit;
    default:
      break;
  }
  if (message >= WM_APP && message < 0xC000) {
    *first = wParam;
    *second = lParam;
    return kWsUser + (message - WM_APP);
  }
  return 0;
}

// Our message as a Win32 one; false when there is none.
bool ToNative(uint32_t message, uint64_t first, int64_t second, UINT* out, WPARAM* wParam, LPARAM* lParam) {
  *wParam = static_cast<WPARAM>(first);
  *lParam = static_cast<LPARAM>(second);
  switch (message) {
    case kWsCreate:
      *out = WM_CREATE;
      return false;  // only the system creates
    case kWsDestroy:
      *out = WM_DESTROY;
      return false;
    case kWsSize:
      *out = WM_SIZE;
      *wParam = SIZE_RESTORED;
      *lParam = MAKELPARAM(WsSizeWidth(second), WsSizeHeight(second));
      return true;
    case kWsShow:
      *out = WM_SHOWWINDOW;
      return true;
    case kWsPaint:
      *out = WM_PAINT;
      return true;
    case kWsClose:
      *out = WM_CLOSE;
      return true;
    case kWsKeyDown:
      *out = WM_KEYDOWN;
      *wParam = VirtualKeyOf(static_cast<uint32_t>(first));
      *lParam = 1;
      return *wParam != 0;
    case kWsChar:
      *out = WM_CHAR;
      return true;
    case kWsCommand:
      *out = WM_COMMAND;
      *wParam = MAKEWPARAM(first & 0xFFFF, 0);
      *lParam = 0;
      return true;
    case kWsVScroll:
      *out = WM_VSCROLL;
      *wParam = MAKEWPARAM(WsScrollCode(first), WsScrollThumb(first) & 0xFFFF);
      *lParam = 0;
      return true;
    default:
      break;
  }
  if (message >= kNativeOnly) {
    *out = message - kNativeOnly;
    return true;
  }
  if (message >= kWsUser && message - kWsUser < 0xC000 - WM_APP) {
    *out = WM_APP + (message - kWsUser);
    return true;
  }
  return false;
}

const NativeClass* ClassOf(HWND window) {
  char name[256];
  if (!GetClassNameA(window, name, sizeof name)) return nullptr;
  for (const NativeClass& c : gNative.classes)
    if (c.name == name) return &c;
  return nullptr;
}

// The keys that our window system gives every window, as the status line names them: F6 moves the
// focus to the next of the program's shown windows, F4 closes the focused one unless it is the main
// window. True when the key was one of them.
bool WindowKey(HWND window, WPARAM key) {
  if (Modifiers() != 0) return false;
  if (key == VK_F4) {
    if (window != gNative.main) PostMessageA(window, WM_CLOSE, 0, 0);
    return true;
  }
  if (key != VK_F6) return false;
  std::vector<HWND> shown;
  for (HWND w : gNative.created)
    if (IsWindow(w) && IsWindowVisible(w)) shown.push_back(w);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != window) continue;
    HWND next = shown[(i + 1) % shown.size()];
    SetActiveWindow(next);
    SetFocus(next);
    break;
  }
  return true;
}

LRESULT CALLBACK Thunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = gNative.procedures.find(window);
  WsWindowProc procedure = nullptr;
  if (it != gNative.procedures.end()) {
    procedure = it->second;
  } else if (const NativeClass* c = ClassOf(window)) {
    procedure = c->procedure;
    gNative.procedures[window] = procedure;
  }
  uint64_t first = 0;
  int64_t second = 0;
  const uint32_t ours = procedure ? ToOurs(window, message, wParam, lParam, &first, &second) : 0;
  if (message == WM_NCDESTROY) gNative.procedures.erase(window);
  if (message == WM_ENTERIDLE) CloseForEndSignal();
  if (message == WM_SIZE && window == gNative.main && gNative.statusBar)
    SendMessageA(gNative.statusBar, WM_SIZE, 0, 0);
  if (!ours) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_KEYDOWN && WindowKey(window, wParam)) return 0;
  gNative.handling.push_back({window, message, wParam, lParam, ours});
  const int64_t result = procedure(WindowOf(window), ours, first, second);
  gNative.handling.pop_back();
  return static_cast<LRESULT>(result);
}

INT_PTR CALLBACK DialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    gNative.dialogProcedures[dialog] = gNative.pendingDialog;
    gNative.pendingDialog = nullptr;
    if (WsDialogProc procedure = gNative.dialogProcedures[dialog])
      procedure(WindowOf(dialog), kWsInitDialog, 0, lParam);
    return TRUE;  // the system puts the focus on the default button
  }
  auto it = gNative.dialogProcedures.find(dialog);
  if (it == gNative.dialogProcedures.end() || !it->second) return FALSE;
  if (message == WM_NCDESTROY) {
    gNative.dialogProcedures.erase(it);
    return FALSE;
  }
  if (message == WM_COMMAND)
    return it->second(WindowOf(dialog), kWsCommand, LOWORD(wParam), 0) ? TRUE : FALSE;
  return FALSE;
}

DWORD StylesOf(uint32_t styles) {
  DWORD s = 0;
  if (styles & kWsPopup) s |= WS_POPUP;
  if (styles & kWsChild) s |= WS_CHILD;
  if (styles & kWsVisible) s |= WS_VISIBLE;
  if (styles & kWsCaption) s |= WS_CAPTION;
  if (styles & kWsSysMenu) s |= WS_SYSMENU;
  if (styles & kWsThickFrame) s |= WS_THICKFRAME;
  if (styles & kWsMinimizeBox) s |= WS_MINIMIZEBOX;
  if (styles & kWsMaximizeBox) s |= WS_MAXIMIZEBOX;
  if (styles & kWsVScrollBar) s |= WS_VSCROLL;
  if (styles & kWsMaximize) s |= WS_MAXIMIZE;
  return s;
}

void SelectFont(HDC dc) {
  if (gNative.font) SelectObject(dc, gNative.font);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
}

std::wstring Wide(const char* text) {
  if (!text) return std::wstring();
  const int length = static_cast<int>(std::strlen(text));
  std::wstring out(static_cast<size_t>(length), L'\0');
  const int made = MultiByteToWideChar(1252, 0, text, length, out.data(), length);
  out.resize(made > 0 ? static_cast<size_t>(made) : 0);
  return out;
}

// A menu label as the system takes it: shown as given (an & of its own doubled), with the
// mnemonic & before the character at letterAt (-1: none).
std::string MenuText(const std::string& label, int letterAt) {
  std::string text;
  for (size_t i = 0; i < label.size(); ++i) {
    if (static_cast<int>(i) == letterAt) text += '&';
    text += label[i];
    if (label[i] == '&') text += '&';
  }
  return text;
}

// An in-memory dialog template: DLGTEMPLATE, no menu, the standard class, the caption, the font,
// then one DLGITEMTEMPLATE per static text and button, each on a DWORD boundary.
class TemplateWriter {
 public:
  void Word(WORD w) { bytes_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  void AlignDword() {
    if (bytes_.size() % 2) Word(0);
  }
  const WORD* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }
  void Patch(size_t at, WORD w) { bytes_[at] = w; }

 private:
  std::vector<WORD> bytes_;
};

void AddItem(TemplateWriter& t, DWORD style, int16_t x, int16_t y, int16_t cx, int16_t cy, WORD id, WORD atom,
             const char* text) {
  t.AlignDword();
  t.Dword(style | WS_CHILD | WS_VISIBLE);
  t.Dword(0);  // extended style
  t.Word(static_cast<WORD>(x));
  t.Word(static_cast<WORD>(y));
  t.Word(static_cast<WORD>(cx));
  t.Word(static_cast<WORD>(cy));
  t.Word(id);
  t.Word(0xFFFF);
  t.Word(atom);  // 0x0080 button, 0x0082 static
  t.Text(Wide(text));
  t.Word(0);  // no creation data
}

std::vector<WORD> BuildTemplate(const WsDialogResource& d) {
  TemplateWriter t;
  t.Dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  t.Dword(0);
  const size_t countAt = t.Size();
  t.Word(0);  // item count, patched below
  t.Word(static_cast<WORD>(d.x));
  t.Word(static_cast<WORD>(d.y));
  t.Word(static_cast<WORD>(d.width));
  t.Word(static_cast<WORD>(d.height));
  t.Word(0);  // no menu
  t.Word(0);  // the standard dialog class
  t.Text(Wide(d.caption));
  t.Word(8);  // points
  t.Text(L"MS Sans Serif");
  WORD count = 0;
  for (int i = 0; i < d.textCount; ++i, ++count) {
    const WsDialogText& s = d.texts[i];
    AddItem(t, (s.centred ? SS_CENTER : SS_LEFT) | SS_NOPREFIX, s.x, s.y, s.width, s.height, 0xFFFF, 0x0082,
            s.text);
  }
  for (int i = 0; i < d.buttonCount; ++i, ++count) {
    const WsDialogButton& b = d.buttons[i];
    AddItem(t, (b.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, b.x, b.y, b.width, b.height,
            static_cast<WORD>(b.id), 0x0080, b.label);
  }
  t.Patch(countAt, count);
  return std::vector<WORD>(t.Data(), t.Data() + t.Size());
}

void FillMessage(const MSG& msg, WsMessage* out) {
  uint64_t first = 0;
  int64_t second = 0;
  uint32_t ours = ToOurs(msg.hwnd, msg.message, msg.wParam, msg.lParam, &first, &second);
  if (!ours) {
    ours = kNativeOnly + msg.message;
    first = msg.wParam;
    second = msg.lParam;
  }
  out->window = WindowOf(msg.hwnd);
  out->message = ours;
  out->first = first;
  out->second = second;
  out->time = msg.time;
  out->point = WsPoint{msg.pt.x, msg.pt.y};
}

bool IsLast(const WsMessage* message) {
  const WsMessage& l = gNative.lastOurs;
  return gNative.lastValid && message && message->window == l.window && message->message == l.message &&
         message->first == l.first && message->second == l.second && message->time == l.time;
}

}  // namespace

// ---- Messages ------------------------------------------------------------------------------------

bool WsGetMessage(WsMessage* message) {
  BOOL got;
  for (;;) {
    CloseForEndSignal();
    ShowStatusText();
    got = GetMessageA(&gNative.last, nullptr, 0, 0);
    // The console handler's wake-up call carries nothing.
    if (got > 0 && !gNative.last.hwnd && gNative.last.message == WM_NULL) continue;
    break;
  }
  gNative.lastValid = got > 0;
  if (got < 0) {
    *message = WsMessage{0, kWsQuit, 0, 0, 0, {0, 0}};
    return false;
  }
  FillMessage(gNative.last, message);
  gNative.lastOurs = *message;
  return got != 0;
}

// What a look sees. At a run's notice and in a run's first 100 ms: what the user did (input,
// posted and sent messages), not a repaint, and the status line's text stays unshown (a repaint
// handled by the run's poll, or the status bar's, costs some 1,500,000 cycles under Wine and would
// be counted in that run's cycles). In an older run, or while the program waits, everything.
constexpr UINT kUserLook = PM_NOREMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
constexpr int64_t kRepaintAfterMs = 100;
int64_t gRunBegan = 0;  // QueryPerformanceCounter at the notice of the run going on
int64_t gCountsPerMs = 1;

int64_t Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// A look at the queue, now. Found empty, the next is due in a millisecond.
bool Look(WsMessage* message, bool everything) {
  CloseForEndSignal();
  if (everything) ShowStatusText();
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, everything ? PM_NOREMOVE : kUserLook)) {
    if (message) FillMessage(msg, message);
    return true;
  }
  if (gLookTimer) {
    gLookDue.store(false, std::memory_order_relaxed);
    FILETIME due{static_cast<DWORD>(-10000), static_cast<DWORD>(-1)};  // 1 ms from now, in 100 ns
    SetThreadpoolTimer(gLookTimer, &due, 0, 0);
  }
  return false;
}

bool WsPeekMessage(WsMessage* message) {
  return gLookDue.load(std::memory_order_relaxed) &&
         Look(message, Now() - gRunBegan >= kRepaintAfterMs * gCountsPerMs);
}

bool WsTranslateMessage(const WsMessage* message) {
  return IsLast(message) && TranslateMessage(&gNative.last);
}

int64_t WsDispatchMessage(const WsMessage* message) {
  if (IsLast(message)) return DispatchMessageA(&gNative.last);
  return message ? WsSendMessage(message->window, message->message, message->first, message->second) : 0;
}

int64_t WsSendMessage(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  UINT native;
  WPARAM wParam;
  LPARAM lParam;
  if (!IsWindow(HwndOf(window)) || !ToNative(message, first, second, &native, &wParam, &lParam)) return 0;
  return SendMessageA(HwndOf(window), native, wParam, lParam);
}

bool WsPostMessage(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  UINT native;
  WPARAM wParam;
  LPARAM lParam;
  if (!IsWindow(HwndOf(window)) || !ToNative(message, first, second, &native, &wParam, &lParam)) return false;
  return PostMessageA(HwndOf(window), native, wParam, lParam) != 0;
}

void WsPostQuitMessage(int exitCode) {
  PostQuitMessage(exitCode);
}

// ---- Window classes and windows ------------------------------------------------------------------

bool WsRegisterClass(const WsClass& windowClass) {
  if (!windowClass.name || !windowClass.procedure) return false;
  for (const NativeClass& c : gNative.classes)
    if (c.name == windowClass.name) return false;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = ((windowClass.styles & kWsClassRedrawOnWidth) ? CS_HREDRAW : 0) |
             ((windowClass.styles & kWsClassRedrawOnHeight) ? CS_VREDRAW : 0);
  wc.lpfnWndProc = Thunk;
  wc.hInstance = gNative.instance;
  wc.hIcon = windowClass.icon ? LoadIconA(nullptr, IDI_APPLICATION) : nullptr;
  wc.hCursor = windowClass.cursor == kWsArrowCursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
  wc.hbrBackground =
      windowClass.background == kWsWhiteBrush ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : nullptr;
  wc.lpszClassName = windowClass.name;
  if (!RegisterClassExA(&wc)) return false;
  gNative.classes.push_back({windowClass.name, windowClass.procedure, windowClass.menu});
  return true;
}

WsWindow WsCreateWindow(uint32_t exStyles, const char* className, const char* title, uint32_t styles,
                        int32_t x, int32_t y, int32_t width, int32_t height, WsWindow parent, WsMenu menu) {
  if (!className) return 0;
  const NativeClass* c = nullptr;
  for (const NativeClass& k : gNative.classes)
    if (k.name == className) c = &k;
  if (!c) return 0;
  HMENU bar = HmenuOf(menu);
  if (!parent && !menu && c->menu) bar = HmenuOf(WsLoadMenu(c->menu));
  DWORD ex = 0;
  if (exStyles & kWsExClientEdge) ex |= WS_EX_CLIENTEDGE;
  if (exStyles & kWsExWindowEdge) ex |= WS_EX_WINDOWEDGE;
  // A window with both popup and child styles is an owned popup, as Windows makes it; the main
  // window's menu handle is its bar.
  HWND window = CreateWindowExA(ex, className, title ? title : "", StylesOf(styles), x, y, width, height,
                                parent ? HwndOf(parent) : nullptr, bar, gNative.instance, nullptr);
  if (!window) return 0;
  gNative.created.push_back(window);
  if (!parent && !gNative.mainChosen) {
    gNative.main = window;
    gNative.mainChosen = true;
  }
  return WindowOf(window);
}

bool WsShowWindow(WsWindow window, int command) {
  HWND w = HwndOf(window);
  if (!IsWindow(w)) return false;
  int show = SW_SHOWNORMAL;
  switch (command) {
    case kWsShowHide:
      show = SW_HIDE;
      break;
    case kWsShowMaximized:
      show = SW_SHOWMAXIMIZED;
      break;
    case kWsShowDefault:
    case kWsShowNormal:
      // The first showing keeps a window made maximized maximized.
      show = (GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE) || IsZoomed(w) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
      break;
    default:
      break;
  }
  return ShowWindow(w, show) != 0;
}

bool WsUpdateWindow(WsWindow window) {
  return IsWindow(HwndOf(window)) && UpdateWindow(HwndOf(window));
}

bool WsInvalidateRect(WsWindow window, const WsRect* area, bool erase) {
  if (!IsWindow(HwndOf(window))) return false;
  RECT r{};
  if (area) r = RECT{area->left, area->top, area->right, area->bottom};
  return InvalidateRect(HwndOf(window), area ? &r : nullptr, erase) != 0;
}

bool WsDestroyWindow(WsWindow window) {
  return IsWindow(HwndOf(window)) && DestroyWindow(HwndOf(window));
}

int64_t WsDefaultProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  HWND w = HwndOf(window);
  if (!gNative.handling.empty() && gNative.handling.back().window == w &&
      gNative.handling.back().ours == message) {
    const Handling& h = gNative.handling.back();
    return DefWindowProcA(h.window, h.message, h.wParam, h.lParam);
  }
  if (!IsWindow(w)) return 0;
  if (message == kWsClose) return DestroyWindow(w) ? 0 : 0;
  if (message == kWsPaint) return ValidateRect(w, nullptr) ? 0 : 0;
  UINT native;
  WPARAM wParam;
  LPARAM lParam;
  if (!ToNative(message, first, second, &native, &wParam, &lParam)) return 0;
  return DefWindowProcA(w, native, wParam, lParam);
}

bool WsMoveWindow(WsWindow window, int32_t x, int32_t y, int32_t width, int32_t height) {
  return IsWindow(HwndOf(window)) && MoveWindow(HwndOf(window), x, y, width, height, TRUE);
}

bool WsIsWindow(WsWindow window) {
  return window && IsWindow(HwndOf(window));
}

bool WsGetClientRect(WsWindow window, WsRect* rect) {
  RECT r;
  if (!IsWindow(HwndOf(window)) || !GetClientRect(HwndOf(window), &r)) return false;
  *rect = WsRect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool WsGetWindowRect(WsWindow window, WsRect* rect) {
  RECT r;
  if (!IsWindow(HwndOf(window)) || !GetWindowRect(HwndOf(window), &r)) return false;
  *rect = WsRect{r.left, r.top, r.right, r.bottom};
  return true;
}

int32_t WsScreenWidth() {
  return GetSystemMetrics(SM_CXSCREEN);
}

int32_t WsScreenHeight() {
  return GetSystemMetrics(SM_CYSCREEN);
}

WsWindow WsMainWindow() {
  return gNative.main && IsWindow(gNative.main) ? WindowOf(gNative.main) : 0;
}

WsWindow WsFindWindow(const char* className) {
  if (!className) return 0;
  for (auto it = gNative.created.rbegin(); it != gNative.created.rend(); ++it) {
    char name[256];
    if (IsWindow(*it) && GetClassNameA(*it, name, sizeof name) && std::strcmp(name, className) == 0)
      return WindowOf(*it);
  }
  return 0;
}

WsWindow WsGetFocus() {
  return WindowOf(GetFocus());
}

bool WsSetFocus(WsWindow window) {
  if (!IsWindow(HwndOf(window))) return false;
  SetFocus(HwndOf(window));
  return true;
}

// ---- Resources and menus -------------------------------------------------------------------------

void WsRegisterMenus(const WsMenuResource* menus, int count) {
  for (int i = 0; i < count; ++i) gNative.menuResources.push_back(&menus[i]);
}

void WsRegisterDialogs(const WsDialogResource* dialogs, int count) {
  for (int i = 0; i < count; ++i) gNative.dialogResources.push_back(&dialogs[i]);
}

WsMenu WsLoadMenu(uint32_t resourceId) {
  const WsMenuResource* resource = nullptr;
  for (const WsMenuResource* r : gNative.menuResources)
    if (r->id == resourceId) resource = r;  // a later registration replaces an earlier one
  if (!resource) return 0;
  std::vector<std::string> titles;
  for (int p = 0; p < resource->count; ++p) titles.push_back(resource->popups[p].title);
  HMENU bar = CreateMenu();
  for (int p = 0; p < resource->count; ++p) {
    const WsMenuPopup& popup = resource->popups[p];
    HMENU sub = CreatePopupMenu();
    for (int e = 0; e < popup.count; ++e) {
      const WsMenuEntry& entry = popup.entries[e];
      if (entry.label)
        AppendMenuA(sub, MF_STRING, entry.command, MenuText(entry.label, -1).c_str());
      else
        AppendMenuA(sub, MF_SEPARATOR, 0, nullptr);
    }
    // Alt with the title's letter opens it, as in our own window system.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                MenuText(popup.title, MenuTitleLetterAt(titles, p)).c_str());
  }
  return MenuOf(bar);
}

WsMenu WsGetMenu(WsWindow window) {
  return IsWindow(HwndOf(window)) ? MenuOf(GetMenu(HwndOf(window))) : 0;
}

bool WsSetMenu(WsWindow window, WsMenu menu) {
  if (!IsWindow(HwndOf(window)) || !SetMenu(HwndOf(window), HmenuOf(menu))) return false;
  DrawMenuBar(HwndOf(window));
  return true;
}

WsMenu WsGetSubMenu(WsMenu menu, int position) {
  return IsMenu(HmenuOf(menu)) ? MenuOf(GetSubMenu(HmenuOf(menu), position)) : 0;
}

int WsEnableMenuEntry(WsMenu menu, int position, uint32_t state) {
  if (!IsMenu(HmenuOf(menu))) return -1;
  const UINT flags = MF_BYPOSITION | ((state & kWsMenuGrayed) ? MF_GRAYED : MF_ENABLED);
  const DWORD previous =
      static_cast<DWORD>(EnableMenuItem(HmenuOf(menu), static_cast<UINT>(position), flags));
  if (previous == 0xFFFFFFFF) return -1;
  return (previous & (MF_GRAYED | MF_DISABLED)) ? static_cast<int>(kWsMenuGrayed)
                                                : static_cast<int>(kWsMenuEnabled);
}

int WsCheckMenuEntry(WsMenu menu, int position, bool checked) {
  if (!IsMenu(HmenuOf(menu))) return -1;
  const DWORD previous = CheckMenuItem(HmenuOf(menu), static_cast<UINT>(position),
                                       MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
  if (previous == 0xFFFFFFFF) return -1;
  return (previous & MF_CHECKED) ? 1 : 0;
}

int WsGetMenuState(WsMenu menu, int position) {
  if (!IsMenu(HmenuOf(menu))) return -1;
  const UINT state = GetMenuState(HmenuOf(menu), static_cast<UINT>(position), MF_BYPOSITION);
  if (state == 0xFFFFFFFF) return -1;
  int flags = 0;
  if (state & MF_POPUP) {
    flags |= kWsMenuPopupEntry;
  } else {
    if (state & MF_SEPARATOR) flags |= kWsMenuSeparator;
    if (state & MF_CHECKED) flags |= kWsMenuChecked;
  }
  if (state & (MF_GRAYED | MF_DISABLED)) flags |= kWsMenuGrayed;
  return flags;
}

int WsGetMenuEntryCount(WsMenu menu) {
  return IsMenu(HmenuOf(menu)) ? GetMenuItemCount(HmenuOf(menu)) : -1;
}

uint32_t WsGetMenuCommand(WsMenu menu, int position) {
  if (!IsMenu(HmenuOf(menu))) return 0;
  const UINT id = GetMenuItemID(HmenuOf(menu), position);
  return id == 0xFFFFFFFF ? 0 : id;
}

bool WsDestroyMenu(WsMenu menu) {
  return IsMenu(HmenuOf(menu)) && DestroyMenu(HmenuOf(menu));
}

// ---- Modal dialogs -------------------------------------------------------------------------------

int64_t WsDialogBox(uint32_t resourceId, WsWindow owner, WsDialogProc procedure, int64_t value) {
  const WsDialogResource* resource = nullptr;
  for (const WsDialogResource* r : gNative.dialogResources)
    if (r->id == resourceId) resource = r;
  if (!resource || !procedure) return -1;
  const std::vector<WORD> dialogTemplate = BuildTemplate(*resource);
  gNative.pendingDialog = procedure;
  const INT_PTR result = DialogBoxIndirectParamA(
      gNative.instance, reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data()),
      IsWindow(HwndOf(owner)) ? HwndOf(owner) : nullptr, DialogThunk, static_cast<LPARAM>(value));
  gNative.pendingDialog = nullptr;
  return static_cast<int64_t>(result);
}

bool WsEndDialog(WsWindow dialog, int64_t result) {
  return IsWindow(HwndOf(dialog)) && EndDialog(HwndOf(dialog), static_cast<INT_PTR>(result));
}

// ---- Painting ------------------------------------------------------------------------------------

WsDc WsBeginPaint(WsWindow window, WsPaint* paint) {
  if (!IsWindow(HwndOf(window))) return 0;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(HwndOf(window), &ps);
  if (!dc) return 0;
  SelectFont(dc);
  gNative.paints[dc] = ps;
  if (paint) {
    paint->dc = DcOf(dc);
    paint->area = WsRect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    paint->erased = !ps.fErase;  // the class brush has erased it unless the system left it to us
  }
  return DcOf(dc);
}

bool WsEndPaint(WsWindow window, const WsPaint* paint) {
  if (!paint) return false;
  auto it = gNative.paints.find(HdcOf(paint->dc));
  if (it == gNative.paints.end()) return false;
  EndPaint(HwndOf(window), &it->second);
  gNative.paints.erase(it);
  return true;
}

WsDc WsGetDc(WsWindow window) {
  if (!IsWindow(HwndOf(window))) return 0;
  HDC dc = GetDC(HwndOf(window));
  if (dc) SelectFont(dc);
  return DcOf(dc);
}

bool WsReleaseDc(WsWindow window, WsDc dc) {
  return ReleaseDC(HwndOf(window), HdcOf(dc)) != 0;
}

uint32_t WsStockObject(uint32_t which) {
  return which == kWsFixedFont || which == kWsWhiteBrush ? which : 0;
}

uint32_t WsSelectObject(WsDc, uint32_t object) {
  return object == kWsWhiteBrush ? kWsWhiteBrush : kWsFixedFont;  // the font is always the fixed one
}

bool WsTextOut(WsDc dc, int32_t x, int32_t y, const char* text, int length) {
  return dc && text && length >= 0 && TextOutA(HdcOf(dc), x, y, text, length);
}

std::string WsClientRow(WsWindow, int) {
  return std::string();  // the system's windows keep no text canvas to read back
}

// ---- Scroll bars ---------------------------------------------------------------------------------

int32_t WsSetScrollInfo(WsWindow window, const WsScrollInfo* info, uint32_t mask, bool redraw) {
  if (!IsWindow(HwndOf(window)) || !info) return -1;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  if (mask & kWsScrollRange) si.fMask |= SIF_RANGE;
  if (mask & kWsScrollPage) si.fMask |= SIF_PAGE;
  if (mask & kWsScrollPosition) si.fMask |= SIF_POS;
  si.nMin = info->minimum;
  si.nMax = info->maximum;
  si.nPage = info->page;
  si.nPos = info->position;
  return SetScrollInfo(HwndOf(window), SB_VERT, &si, redraw);
}

bool WsGetScrollInfo(WsWindow window, WsScrollInfo* info) {
  if (!IsWindow(HwndOf(window)) || !info) return false;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(HwndOf(window), SB_VERT, &si)) {
    *info = WsScrollInfo{0, 0, 0, 0, 0};
    return true;  // no range set yet
  }
  *info = WsScrollInfo{si.nMin, si.nMax, si.nPage, si.nPos, si.nTrackPos};
  return true;
}

// ---- The status line: a status bar at the bottom of the main window ---------------------------

void WsSetStatusText(const char* text, int length, bool drawNow) {
  std::string line = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
  if (!gNative.main || !IsWindow(gNative.main)) return;
  if (!gNative.statusBar) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    gNative.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                        gNative.main, nullptr, gNative.instance, nullptr);
    if (!gNative.statusBar) return;
  } else if (line == gNative.statusText) {
    return;
  }
  gNative.statusText = line;
  gNative.statusPending = true;
  if (!drawNow) return;  // with a later look at the queue (see Look), or before the queue waits
  ShowStatusText();
  UpdateWindow(gNative.statusBar);
}

// ---- The compositor ------------------------------------------------------------------------------

std::string WsComposeScreen() {
  return std::string();  // the system draws the desktop
}

}  // namespace ws_win32

// ---- Back-end control ----------------------------------------------------------------------------

namespace ws_native {

using namespace ws_win32;

// Every operation of the list, Win32's own: one missing here does not build.
constexpr WsApi kWin32Api = {
#define WS_OPERATION(result, name, parameters, arguments) &ws_win32::Ws##name,
#include "platform/ws_api.h"
#undef WS_OPERATION
};

bool Wanted() {
  const DWORD type = GetFileType(GetStdHandle(STD_INPUT_HANDLE));
  return type != FILE_TYPE_PIPE && type != FILE_TYPE_DISK;
}

const WsApi* Start() {
  gNative = NativeState{};
  gNative.instance = GetModuleHandleA(nullptr);
  if (GetSystemMetrics(SM_CXSCREEN) <= 0) return nullptr;
  gNative.font =
      CreateFontA(16, 8, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
  if (!gNative.font) gNative.font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  WsInstallEndSignals();
  gLookDue.store(true);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  gCountsPerMs = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
  gRunBegan = 0;
  gLookTimer = CreateThreadpoolTimer(LookFallsDue, nullptr, nullptr);  // none: every poll looks
  return &kWin32Api;
}

void Shutdown() {
  if (gLookTimer) {
    SetThreadpoolTimer(gLookTimer, nullptr, 0, 0);
    WaitForThreadpoolTimerCallbacks(gLookTimer, TRUE);
    CloseThreadpoolTimer(gLookTimer);
    gLookTimer = nullptr;
  }
  for (auto it = gNative.created.rbegin(); it != gNative.created.rend(); ++it)
    if (IsWindow(*it)) DestroyWindow(*it);
  for (const NativeClass& c : gNative.classes) UnregisterClassA(c.name.c_str(), gNative.instance);
  if (gNative.font) DeleteObject(gNative.font);
  gNative = NativeState{};
  WsRemoveEndSignals();
}

void NoteRun() {
  if (gLookDue.load(std::memory_order_relaxed)) Look(nullptr, false);
  gRunBegan = Now();
}

}  // namespace ws_native
