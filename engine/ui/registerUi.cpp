/*
 * Makes fonts and the UI components known to the rest of the engine. A font loader goes into
 * Assets for three file extensions, then each component type goes into ComponentRegistry under a
 * fixed string name, a few of them with member functions attached by name. The font part is
 * guarded by asking Assets, the component part by a flag local to the function.
 */
#include "engine/ui/registerUi.h"

#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"
#include "engine/ui/ActiveSwitch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void registerUi() {
    Assets& assets = Assets::instance();
    if (!assets.hasKind(Font::assetKind)) {
        assets.registerKind(
            Font::assetKind, {".json", ".ttf", ".otf"},
            [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
                return Font::load(file, error);
            });
    }
    // Set before the adds and kept for the life of the process, so a second call returns here and
    // no component name is added twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    auto& reg = ComponentRegistry::instance();
    reg.add<Canvas>("Canvas");
    reg.add<RectLayout>("RectLayout");
    reg.add<RectMask>("RectMask");
    reg.add<Image>("Image");
    // The string given to method() is the name the member function is registered under, so
    // renaming the C++ function alone leaves that name valid.
    reg.add<Text>("Text").method("setText", &Text::setText);
    reg.add<Button>("Button");
    reg.add<Slider>("Slider");
    reg.add<GridLayout>("GridLayout");
    reg.add<ScrollView>("ScrollView")
        .method("setHorizontalNormalizedPosition", &ScrollView::setHorizontalNormalizedPosition)
        .method("setVerticalNormalizedPosition", &ScrollView::setVerticalNormalizedPosition);
    reg.add<ActiveSwitch>("ActiveSwitch")
        .method("show", &ActiveSwitch::show)
        .method("hide", &ActiveSwitch::hide)
        .method("setShown", &ActiveSwitch::setShown)
        .method("toggle", &ActiveSwitch::toggle);
}

}  // namespace engine
