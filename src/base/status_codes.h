// The status words of a run, by name.
//
// RunStatus (base/process_state.h) says whether the running computation may go on; the shell writes
// it, the number library reads it at its polls. A squaring entry writes a square status into its
// status word (CalcReturnCode for the actions' runners): 0 when the square was made, else why not;
// a run cut short by a poll reports the RunStatus value that stopped it.
#pragma once

#include <cstdint>

// RunStatus values.
constexpr uint32_t RunGoOn = 0;     // nothing pending
constexpr uint32_t RunQuit = 1;     // the message loop ended (the main window closed)
constexpr uint32_t RunExit = 9;     // Exit program chosen
constexpr uint32_t RunCancel = 10;  // Cancel calculation chosen

// Square statuses, in the order the entries check.
constexpr uint32_t SquareDone = 0;            // the square is in the result field
constexpr uint32_t SquareEmptyResult = 4;     // result field of length 0 (left untouched)
constexpr uint32_t SquareEmptyOperand = 5;    // operand field of length 0
constexpr uint32_t SquareZeroOperand = 6;     // operand value 0 (the cleared result is its square)
constexpr uint32_t SquareResultTooShort = 7;  // result field shorter than the square
constexpr uint32_t SquareNoStorage = 11;      // no work block (shown as "Insufficient storage")
constexpr uint32_t SquareKSelRejected = 12;   // SSA: a forced k or inner k that cannot be used
