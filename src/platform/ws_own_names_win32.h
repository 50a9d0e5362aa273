// Included first in every source of our own window system in the Windows build (see
// ws_api_win32.h): its operations are compiled under the names WsOwn..., PlatformOwn..., and
// dispatch_win32.cpp defines the API's names over them and the Win32 back-end.
#pragma once

// Replaces the API's names with the WsOwn... ones during preprocessing, in declarations,
// definitions and calls alike, so the sources can go on using the plain names. The order matters:
// a header read before these lines would declare WsGetMessage, while the definition further down
// would become WsOwnGetMessage, and the two would no longer match.
#define WsGetMessage WsOwnGetMessage
#define WsPeekMessage WsOwnPeekMessage
#define WsTranslateMessage WsOwnTranslateMessage
#define WsDispatchMessage WsOwnDispatchMessage
#define WsSendMessage WsOwnSendMessage
#define WsPostMessage WsOwnPostMessage
#define WsPostQuitMessage WsOwnPostQuitMessage
#define WsRegisterClass WsOwnRegisterClass
#define WsCreateWindow WsOwnCreateWindow
#define WsShowWindow WsOwnShowWindow
#define WsUpdateWindow WsOwnUpdateWindow
#define WsInvalidateRect WsOwnInvalidateRect
#define WsDestroyWindow WsOwnDestroyWindow
#define WsDefaultProc WsOwnDefaultProc
#define WsMoveWindow WsOwnMoveWindow
#define WsIsWindow WsOwnIsWindow
#define WsGetClientRect WsOwnGetClientRect
#define WsGetWindowRect WsOwnGetWindowRect
#define WsScreenWidth WsOwnScreenWidth
#define WsScreenHeight WsOwnScreenHeight
#define WsMainWindow WsOwnMainWindow
#define WsFindWindow WsOwnFindWindow
#define WsGetFocus WsOwnGetFocus
#define WsSetFocus WsOwnSetFocus
#define WsRegisterMenus WsOwnRegisterMenus
#define WsRegisterDialogs WsOwnRegisterDialogs
#define WsLoadMenu WsOwnLoadMenu
// A macro replaces whole tokens only, so this line leaves WsGetMenuState and WsGetMenuCommand
// alone and each needs a line of its own. For the same reason helpers such as WsFindMenu keep
// their names.
#define WsGetMenu WsOwnGetMenu
#define WsSetMenu WsOwnSetMenu
#define WsGetSubMenu WsOwnGetSubMenu
#define WsEnableMenuEntry WsOwnEnableMenuEntry
#define WsCheckMenuEntry WsOwnCheckMenuEntry
#define WsGetMenuState WsOwnGetMenuState
#define WsGetMenuEntryCount WsOwnGetMenuEntryCount
#define WsGetMenuCommand WsOwnGetMenuCommand
#define WsDestroyMenu WsOwnDestroyMenu
#define WsDialogBox WsOwnDialogBox
#define WsEndDialog WsOwnEndDialog
#define WsBeginPaint WsOwnBeginPaint
#define WsEndPaint WsOwnEndPaint
#define WsGetDc WsOwnGetDc
#define WsReleaseDc WsOwnReleaseDc
#define WsStockObject WsOwnStockObject
#define WsSelectObject WsOwnSelectObject
#define WsTextOut WsOwnTextOut
#define WsClientRow WsOwnClientRow
#define WsSetScrollInfo WsOwnSetScrollInfo
#define WsGetScrollInfo WsOwnGetScrollInfo
#define WsComposeScreen WsOwnComposeScreen
// Here Own goes after Platform, which gives exactly the four names that ws_api_win32.h declares by
// hand outside its list.
#define PlatformStart PlatformOwnStart
#define PlatformShutdown PlatformOwnShutdown
#define PlatformIsHeadless PlatformOwnIsHeadless
#define PlatformNotePoll PlatformOwnNotePoll
