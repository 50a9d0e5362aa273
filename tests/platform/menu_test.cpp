// Menus: loading copies of a resource, entry states by position, the menu-opening message before a
// popup is shown, choosing by keys, clicks and script numbers, and grayed entries that cannot be
// chosen.
#include "platform/menu_letters.h"
#include "platform_fixture.h"

namespace platformtest {
namespace {

using Menus = PlatformTest;

std::vector<uint64_t> CommandsSeen() {
  std::vector<uint64_t> out;
  for (auto& s : gSeen)
    if (s.message == kWsCommand) out.push_back(s.first);
  return out;
}

void Pump() {
  WsMessage m;
  while (WsPeekMessage(nullptr) && WsGetMessage(&m)) WsDispatchMessage(&m);
}

TEST_F(Menus, EntryStatesByPositionAndFreshCopies) {
  Start("");
  WsMenu a = WsLoadMenu(kTestMenu), b = WsLoadMenu(kTestMenu);
  ASSERT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(WsLoadMenu(999), 0u);
  EXPECT_EQ(WsGetMenuEntryCount(a), 2);
  WsMenu file = WsGetSubMenu(a, 0);
  EXPECT_EQ(WsGetMenuEntryCount(file), 7);
  EXPECT_EQ(WsGetMenuCommand(file, 0), kOpenViewer);
  EXPECT_EQ(WsGetMenuState(file, 1), static_cast<int>(kWsMenuSeparator));
  EXPECT_EQ(WsGetSubMenu(a, 2), 0u);

  EXPECT_EQ(WsEnableMenuEntry(file, 2, kWsMenuGrayed), static_cast<int>(kWsMenuEnabled));
  EXPECT_EQ(WsEnableMenuEntry(file, 2, kWsMenuGrayed), static_cast<int>(kWsMenuGrayed));
  EXPECT_EQ(WsCheckMenuEntry(file, 2, true), 0);
  EXPECT_EQ(WsGetMenuState(file, 2), static_cast<int>(kWsMenuGrayed | kWsMenuChecked));
  EXPECT_EQ(WsGetMenuState(WsGetSubMenu(b, 0), 2), 0) << "each load is a copy of its own";
  EXPECT_EQ(WsEnableMenuEntry(file, 7, kWsMenuGrayed), -1);
  EXPECT_EQ(WsCheckMenuEntry(file, -1, true), -1);

  ASSERT_TRUE(WsDestroyMenu(a));
  EXPECT_EQ(WsGetMenuEntryCount(a), -1);
  EXPECT_EQ(WsEnableMenuEntry(file, 0, kWsMenuGrayed), -1) << "its popups went with it";
}

TEST_F(Menus, TheOwnerSetsStatesBeforeThePopupIsShownAndAGrayedEntryCannotBeChosen) {
  Start("");
  WsWindow main = CreateMain();
  Pump();
  gSeen.clear();
  WsInputKey(kWsKeyF1 + 9, 0);  // F10 opens the first popup
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].message, kWsMenuOpening);
  EXPECT_EQ(gSeen[0].first, WsGetSubMenu(WsGetMenu(main), 0));
  EXPECT_EQ(gSeen[0].second, 0);
  EXPECT_EQ(gOpeningPopupShown, -1) << "no popup is on the screen while its owner sets the states";
  std::string screen = WsComposeScreen();
  EXPECT_NE(screen.find("┊ Grayed when asked"), std::string::npos) << screen;
  EXPECT_NE(screen.find("│ Open viewer"), std::string::npos) << screen;

  // Down skips the separator to the grayed entry; Enter on it does nothing and the popup stays.
  WsInputKey(kWsKeyArrowDown, 0);
  WsInputKey(kWsKeyEnter, 0);
  Pump();
  EXPECT_TRUE(CommandsSeen().empty());
  EXPECT_EQ(gWs.menu.popup, 0);
  WsInputKey(kWsKeyArrowDown, 0);  // "Dialog"
  WsInputKey(kWsKeyArrowUp, 0);
  WsInputKey(kWsKeyArrowUp, 0);  // back to "Open viewer"
  WsInputKey(kWsKeyEnter, 0);
  EXPECT_EQ(gWs.menu.owner, 0u) << "choosing closes the menu";
  Pump();
  EXPECT_EQ(CommandsSeen(), (std::vector<uint64_t>{kOpenViewer}));

  // With the entry enabled by its owner it can be chosen.
  gGrayEntry = false;
  gSeen.clear();
  WsInputKey(kWsKeyF1 + 9, 0);
  WsInputKey(kWsKeyArrowDown, 0);
  WsInputKey(kWsKeyEnter, 0);
  Pump();
  EXPECT_EQ(CommandsSeen(), (std::vector<uint64_t>{kGrayable}));
}

TEST_F(Menus, AltLetterAndArrowsOpenPopupsEachWithItsOpeningMessage) {
  Start("");
  CreateMain();
  Pump();
  gSeen.clear();
  WsInputKey('V', kWsModAlt);       // " View ": V is its first free letter
  WsInputKey(kWsKeyArrowRight, 0);  // wraps to " File "
  WsInputKey(kWsKeyArrowLeft, 0);   // back to " View "
  std::vector<int64_t> positions;
  for (auto& s : gSeen)
    if (s.message == kWsMenuOpening) positions.push_back(s.second);
  EXPECT_EQ(positions, (std::vector<int64_t>{1, 0, 1}));
  EXPECT_NE(WsComposeScreen().find("Marked"), std::string::npos);
  WsInputKey(kWsKeyEscape, 0);
  EXPECT_EQ(WsComposeScreen().find("Marked"), std::string::npos) << "Escape closes the popup";
  Pump();
  EXPECT_TRUE(CommandsSeen().empty());
}

// The letter of each bar title, which every back-end uses (the Win32 one as the title's mnemonic):
// the first letter or digit that no earlier title has taken, upper and lower case alike.
TEST(MenuTitleLetters, TheFirstFreeLetterOrDigitOfEachTitle) {
  const std::vector<std::string> titles = {" File ", "format", "Edit", "F1 f", "- ", "\xC4rger 9", "fe"};
  const int expected[] = {1, 1, 0, 1, -1, 1, -1};  // f, o, E, 1, none (no letter), r (not the 0xC4), none
  for (int p = 0; p < static_cast<int>(titles.size()); ++p)
    EXPECT_EQ(MenuTitleLetterAt(titles, p), expected[p]) << "title " << p << " '" << titles[p] << "'";
  EXPECT_EQ(MenuTitleLetterAt(titles, 7), -1) << "no such title";
}

TEST_F(Menus, ClicksOpenAPopupAndChooseOnlyEnabledEntries) {
  Start("");
  WsWindow main = CreateMain();
  Pump();
  gSeen.clear();
  WsLayout l = WsComputeLayout(*WsFind(main));
  int width;
  int fileCol = WsBarTitleColumn(*WsFind(main), 0, &width);
  WsInputMouse(WsMouse::kPress, fileCol + 1, l.menuRow);
  ASSERT_EQ(gWs.menu.popup, 0);
  int col, row, cols, rows;
  WsMenuRecord* popup;
  ASSERT_TRUE(WsPopupBox(&col, &row, &cols, &rows, &popup));
  WsInputMouse(WsMouse::kPress, col + 3, row + 1 + 2);  // the grayed entry
  WsInputMouse(WsMouse::kPress, col + 3, row + 1 + 1);  // the separator
  Pump();
  EXPECT_TRUE(CommandsSeen().empty());
  EXPECT_EQ(gWs.menu.popup, 0);
  WsInputMouse(WsMouse::kPress, col + 3, row + 1 + 6);  // "Exit"
  Pump();
  EXPECT_EQ(CommandsSeen(), (std::vector<uint64_t>{kExit}));
  EXPECT_FALSE(WsIsWindow(main));
}

TEST_F(Menus, ACheckMarkAndTheBarShowOnTheScreen) {
  Start("");
  WsWindow main = CreateMain();
  WsCheckMenuEntry(WsGetSubMenu(WsGetMenu(main), 1), 1, true);
  WsSetFocus(main);
  WsInputKey('V', kWsModAlt);
  std::string screen = WsComposeScreen();
  EXPECT_NE(screen.find("│✓Marked"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  File  View"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Größe ändern"), std::string::npos) << "labels are Windows-1252, shown as UTF-8";
}

TEST_F(Menus, ReplacingTheBarClosesAnOpenPopupAndTheNewBarIsUsed) {
  Start("");
  WsWindow main = CreateMain();
  WsMenu old = WsGetMenu(main);
  WsInputKey(kWsKeyF1 + 9, 0);
  WsMenu fresh = WsLoadMenu(kTestMenu);
  ASSERT_TRUE(WsSetMenu(main, fresh));
  EXPECT_EQ(gWs.menu.owner, 0u);
  EXPECT_EQ(WsGetMenu(main), fresh);
  EXPECT_EQ(WsGetMenuEntryCount(old), 2) << "the previous menu stays valid";
  WsEnableMenuEntry(WsGetSubMenu(fresh, 0), 0, kWsMenuGrayed);
  gSeen.clear();
  ASSERT_TRUE(PlatformScriptLine(std::to_string(kOpenViewer).c_str(), 1));
  Pump();
  EXPECT_TRUE(CommandsSeen().empty()) << "the grayed state of the new bar holds";
  EXPECT_NE(Errors().find("script line 1: menu entry 21 is grayed; not chosen"), std::string::npos)
      << Errors();
}

}  // namespace
}  // namespace platformtest
