// The test actions: the four timed squaring runners, the comparison actions 1-4 and the SSA action
// with optimal k (action 5). They report only through the log; CalcReturnCode tells the command loop
// how an action ended (0 schedule done, 11 no storage, else the code of the run that stopped).
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/messages.h"  // the cycle-line messages

// Action state that the runners read; the actions lay the fields out in one work block per size.
extern uint32_t InputBits;        // size of the current input in bits
extern uint32_t* InputField;      // the number to square
extern uint32_t* ProductField;    // receives each square
extern uint32_t* ReferenceField;  // the first product obtained at this size (actions 1-4)
extern uint32_t SsaK;             // the SSA routine's forced k (0: its own choice)
extern uint32_t SsaSel;           // the SSA routine's inner k (0: automatic)

// What the comparisons of the last action 1-5 found, counted as they are made (0 and 0 for action 5
// and for sizes where only SSA runs): products compared with the product of an earlier method at
// their size, and how many of them differed (each logged as a NOT EQUAL line).
extern uint32_t ProductsCompared;
extern uint32_t ProductsDiffered;

// Timed runners: square InputField into ProductField once, leave the code in CalcReturnCode and log
// one cycle line. The classic and SSA runners log nothing after a non-zero code.
void ClassicRunner();
void KaratsubaRunner();
void Toom3Runner();
void SsaRunner();  // passes 16 * SsaSel + SsaK to the routine

// The actions of commands 111-115.
void Action1();  // a single one bit, schedule A
void Action2();  // all ones, schedule A
void Action3();  // random, schedule A
void Action4();  // random, schedule B
void Action5();  // random, SSA only, schedule C

// The same actions over any 0-terminated schedule (the fixed schedules are in schedules.h).
void ComparisonAction(uint32_t action, const uint32_t* schedule);  // action 1-4: header, sizes, separator
void OptimalKAction(const uint32_t* schedule);

// The SSA routine's extra-thread blocks for the sizes of a schedule, taken after the header lines
// (which, with more than one thread set, the thread count line follows) and given back at the end;
// blockBytes gives the action's work block of a size, which the blocks must leave room for.
void BeginSsaThreads(const uint32_t* schedule, size_t (*blockBytes)(uint32_t bits));
void EndSsaThreads();

// The input patterns, and the construction of the current input (InputBits bits in InputField).
enum class InputPattern { SingleOne, AllOnes, Random };
void BuildInput(InputPattern pattern);

// Lays out InputField (inputLimbs), ProductField (productLimbs) directly after it, a gap of gapBytes
// and ReferenceField (productLimbs) in a work block, writing the three length words.
void LayOutFields(uint32_t* block, uint32_t inputLimbs, uint32_t productLimbs, size_t gapBytes);

// Work blocks: input limbs and block bytes for one size.
uint32_t ComparisonInputLimbs(uint32_t bits);  // (bits + 63) / 32: one limb more than the bits need
size_t ComparisonBlockBytes(uint32_t bits);    // 4 (m n + 3) + 32768 + 3000000, m = 5 or 3
uint32_t OptimalKInputLimbs(uint32_t bits);    // bits / 32 rounded up
size_t OptimalKBlockBytes(uint32_t bits);      // 4 (5 n + 3) + 10000

// Test seam: called after every timed run of actions 1-5 with the runner's cycle message, before the
// action looks at CalcReturnCode (tests corrupt a product or arm a cancellation here). nullptr: none.
using RunObserver = void (*)(uint8_t cycleMessage);
void SetRunObserver(RunObserver observer);
