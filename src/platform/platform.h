// The window API that the program uses: the types and constants of platform/ws_types.h and the
// operations (named Ws...) of the one list in platform/ws_api.h, each declared here under its name.
// Starting, stopping and steering the back-end (Platform...) is in platform/backend.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ws_types.h"

#define WS_OPERATION(result, name, parameters, arguments) result Ws##name parameters;
#include "platform/ws_api.h"
#undef WS_OPERATION

// The status line drawn at once (see WsSetStatusText).
inline void WsSetStatusText(const char* text, int length) {
  WsSetStatusText(text, length, true);
}
