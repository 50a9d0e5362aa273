// Hands the resource tables to the window system.
#include "resources/resources.h"

void RegisterQuadrelResources() {
  WsRegisterMenus(QuadrelMenus, QuadrelMenuCount);
  WsRegisterDialogs(QuadrelDialogs, QuadrelDialogCount);
}
