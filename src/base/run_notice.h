// The run notice: before each timed run, and when a new input size begins, the running action says
// what comes next, so that the program's status line can show it. The actions cannot reach the
// window system; the shell installs the hook at start-up, and until then a notice does nothing.
//
// A notice is given between runs, never inside a timed one: its cost (the status line is drawn at
// once) falls outside every cycle count.
#pragma once

#include <cstdint>

// What runs next: kInput while the input of a new size is being made, else the squaring method.
enum class RunMethod : uint8_t { kInput, kClassic, kKaratsuba, kToom3, kSsa };

using RunNoticeFn = void (*)(RunMethod method, uint32_t inputBits);

// Installs the hook (nullptr: notices do nothing again).
void SetRunNoticeHook(RunNoticeFn hook);

extern RunNoticeFn g_runNotice;

inline void RunNotice(RunMethod method, uint32_t inputBits) {
  if (g_runNotice) g_runNotice(method, inputBits);
}
