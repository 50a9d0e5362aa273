// The menu command numbers: the menus carry them, the main window procedure and the command loop
// act on them. The three language commands are also the language numbers of the log catalogue.
#pragma once

#include <cstdint>

// The Action popup.
constexpr uint32_t CmdAction1 = 111;  // four methods, input a single one bit
constexpr uint32_t CmdAction2 = 112;  // four methods, all ones
constexpr uint32_t CmdAction3 = 113;  // four methods, random input
constexpr uint32_t CmdAction4 = 114;  // four methods, midsize random input
constexpr uint32_t CmdAction5 = 115;  // SSA with optimal k
constexpr uint32_t CmdAction6 = 116;  // SSA acyclic convolution demonstration
constexpr uint32_t CmdAction7 = 119;  // SSA negacyclic convolution demonstration
constexpr uint32_t CmdCancel = 117;   // cancel calculation
constexpr uint32_t CmdExit = 118;     // exit program

// Actions 1-5 run in the command loop; 6 and 7 run in the window procedure.
constexpr bool IsLoopAction(uint32_t command) {
  return command >= CmdAction1 && command <= CmdAction5;
}

// The Language popup.
constexpr uint32_t CmdLanguageDutch = 130;
constexpr uint32_t CmdLanguageEnglish = 131;
constexpr uint32_t CmdLanguageGerman = 132;

// The Program Log popup.
constexpr uint32_t CmdLogOnDisk = 64;
constexpr uint32_t CmdShowLog = 129;

// The Info and Help popups.
constexpr uint32_t CmdInfoProgram = 140;
constexpr uint32_t CmdInfoAuthor = 141;
constexpr uint32_t CmdHelpAlgorithm = 150;
constexpr uint32_t CmdHelpProgram = 152;
