// The main window's log tail.
//
// The tail shows the newest 35 lines of the memory ring, the newest at y = 672 and the others above
// it up to y = 128, walking back through the slots from the write offset. Before the ring has
// wrapped, rows above slot 0 are blank; after a wrap the walk goes on from slot 12,785, the last one.
#include <cstring>

#include "log/log.h"
#include "shell/viewers/viewers.h"

namespace {

constexpr int kTailRows = 35;
constexpr int kTailChars = 80;
constexpr int32_t kSlots = static_cast<int32_t>(MemoryLogSlots);

}  // namespace

void RedrawLogTail() {
  const uint8_t* area = MemoryLogArea();
  const WsWindow main = WsMainWindow();
  if (!area || !main) return;
  const WsDc dc = WsGetDc(main);
  if (!dc) return;
  WsSelectObject(dc, WsStockObject(kWsFixedFont));
  static const char kBlank[kTailChars + 1] =
      "                                                                                ";
  const bool wrapped = MemoryLogWrapped();
  int32_t slot = static_cast<int32_t>(MemoryLogWriteOffset() / LogLineBytes) - 1;
  for (int row = 0; row < kTailRows; ++row) {
    const int32_t y = 672 - 16 * row;
    if (slot < 0 && wrapped) slot = kSlots - 1;
    if (slot < 0) {
      WsTextOut(dc, 10, y, kBlank, kTailChars);
    } else {
      WsTextOut(dc, 10, y, reinterpret_cast<const char*>(area + static_cast<size_t>(slot) * LogLineBytes),
                kTailChars);
      --slot;
    }
  }
  WsReleaseDc(main, dc);
}
