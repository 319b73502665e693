/*
 * Pairs each interface component class with a text name through one flat run of Register calls,
 * keeping no state of its own.
 */
#include "engine/ui/RegisterUiTypes.h"

#include "engine/assets/Registration.h"
#include "engine/ui/Arrange.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiVisual.h"

namespace Engine {

void RegisterUiTypes() {
    // The names are literals, separate from the class names: renaming a class in code leaves its
    // registered name as it was until the string changes too.
    Register<UiRect, Component>("UiRect");
    Register<Canvas, Component>("Canvas");
    Register<UiGroup, Component>("UiGroup");
    Register<InputBlocker, Component>("InputBlocker");
    Register<InputShield, Component>("InputShield");
    Register<UiVisual, Component>("UiVisual");
    Register<Button, Component>("Button");
    Register<Image, Component>("Image");
    Register<Text, Component>("Text");
    Register<TextShadow, Component>("TextShadow");
    Register<ColumnLayout, Component>("ColumnLayout");
    Register<RowLayout, Component>("RowLayout");
    Register<RectMask, Component>("RectMask");
    Register<ScrollView, Component>("ScrollView");
}

}  // namespace Engine
