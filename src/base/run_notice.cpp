/*
 * Keeps the hook that RunNotice tests for null before each call.
 */
#include "base/run_notice.h"

RunNoticeFn g_runNotice = nullptr;

void SetRunNoticeHook(RunNoticeFn hook) {
  g_runNotice = hook;
}
