#include "engine/ui/UiVisual.h"

namespace Engine {

void UiVisual::Emit(UiMesh&, const Rect&, float, float) {}

}  // namespace Engine
