// Modal dialogs: their own message loop, ended by Enter (command 1), Escape (command 2), a click on
// OK or the end of the script; the owner gets no input meanwhile.
#include "platform_fixture.h"

namespace platformtest {
namespace {

using Dialogs = PlatformTest;

TEST_F(Dialogs, EnterAndEscapeEndTheDialogsOwnLoopWithCommandsOneAndTwo) {
  // The script is read by the dialog's own loop; lines meant for the owner meanwhile do not reach it.
  Start("24\nkey down\n21\nkey enter\n24\nkey escape\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(gDialogResults, (std::vector<int64_t>{1, 2}));
  std::vector<uint64_t> dialogCommands;
  for (auto& s : gSeen) {
    if (s.window == main) {
      EXPECT_NE(s.message, kWsKeyDown) << "the owner got a key while its dialog was open";
      if (s.message == kWsCommand) {
        EXPECT_NE(s.first, kOpenViewer);
      }
    } else if (s.message == kWsCommand) {
      dialogCommands.push_back(s.first);
    }
  }
  EXPECT_EQ(dialogCommands, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(WsFindWindow("TestViewer"), 0u);
  EXPECT_NE(Errors().find("script line 3: a dialog is open; command 21 not chosen"), std::string::npos)
      << Errors();
  EXPECT_EQ(gSeen.front().message, kWsCreate);
  bool initSeen = false;
  for (auto& s : gSeen) initSeen = initSeen || s.message == kWsInitDialog;
  EXPECT_TRUE(initSeen);
}

TEST_F(Dialogs, TheEndOfTheScriptClosesAnOpenDialogAndThenTheMainWindow) {
  Start("24\n");
  CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(gDialogResults, (std::vector<int64_t>{2}));
}

TEST_F(Dialogs, TheDialogIsDrawnOnTopAndAClickOnOkEndsIt) {
  Start("24\n");
  WsWindow main = CreateMain();
  gClickOkOnOpen = true;
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(gDialogResults, (std::vector<int64_t>{1}));
  const std::string& screen = gDialogScreen;
  EXPECT_NE(screen.find("╔═   About   ═"), std::string::npos) << screen;
  EXPECT_NE(screen.find("    Café program"), std::string::npos) << "centred in its width\n" << screen;
  EXPECT_NE(screen.find("[    OK    ]"), std::string::npos) << screen;
  EXPECT_FALSE(WsIsWindow(main));
}

}  // namespace
}  // namespace platformtest
