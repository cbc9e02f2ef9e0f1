/*
 * Plays a simulated advert as a panel made of ordinary UI objects. begin stores the outcome and
 * the callback, builds the panel if there is none and shows it; update counts down and then
 * reveals the Close button; close hides the panel and hands over the outcome. closed_ doubles as
 * the flag for a running advert, since showing() tests it, so emptying it ends the advert. The
 * panel is held through Refs, which are tested before use because its world may go first.
 */
#include "engine/ui/UiAdPresenter.h"

#include <cmath>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/SimulatedAdverts.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Gives null when the kind is not registered, so the panel can be built without art or a title
// font. T must be the type the kind loads, as the cast is not checked.
template <class T>
std::shared_ptr<T> optionalAsset(const char* kind, const char* path) {
    Assets& a = Assets::instance();
    if (!a.hasKind(kind)) return nullptr;
    std::string error;
    return std::static_pointer_cast<T>(a.load(kind, path, error));
}

RectLayout& place(Object& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 at) {
    auto* r = o.addComponent<RectLayout>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->anchoredPosition = at;
    return *r;
}

Text& label(World& w, Object& parent, const char* name, Vec2 size, Vec2 at, int fontSize,
            std::shared_ptr<Font> font, Color color) {
    Object& o = w.createObject(name, &parent);
    place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
    auto* t = o.addComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = Alignment::MiddleCenter;
    t->horizontalOverflow = Text::HorizontalOverflow::Overflow;
    t->color = color;
    t->raycastTarget = false;
    if (font) t->setFont(std::move(font));
    return *t;
}

}  // namespace

// The button's listener captures this, so it is removed before the panel is given up for
// destruction; a press in between would otherwise call into a dead presenter.
UiAdPresenter::~UiAdPresenter() {
    if (Button* b = closeButton_.get()) b->removeAllListeners();
    if (Object* r = root_.get()) {
        r->setActive(false);
        r->world().destroy(*r);
    }
}

Object* UiAdPresenter::panel() const { return root_.get(); }
Button* UiAdPresenter::closeButton() const { return closeButton_.get(); }

void UiAdPresenter::build(World& w) {
    Object& root = w.createObject("Advertisement Overlay");
    w.dontDestroyOnLoad(root);
    auto* canvas = root.addComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;

    Object& backdrop = w.createObject("Backdrop", &root);
    // Anchors from 0 to 1 with no extra size stretch the backdrop over the whole root; the labels
    // use a single anchor point and a size of their own.
    place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    backdrop.addComponent<Image>()->color = {0.04f, 0.05f, 0.09f, 0.97f};

    auto title = optionalAsset<Font>(Font::assetKind, "fonts/title");
    const Color white{1, 1, 1, 1};
    label(w, root, "Title", {1600, 140}, {0, 230}, 96, title, white);
    placementText_ =
        &label(w, root, "Placement", {1600, 60}, {0, 120}, 40, nullptr, {0.7f, 0.75f, 0.85f, 1});
    countdownText_ = &label(w, root, "Countdown", {800, 170}, {0, -40}, 128, title, white);
    if (Text* t = root.findChild("Title")->getComponent<Text>()) t->setText("Advertisement");

    Object& close = w.createObject("Close", &root);
    place(close, {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 110}, {0, -260});
    auto* image = close.addComponent<Image>();
    if (auto sprite = optionalAsset<Sprite>(Sprite::assetKind, "art/ui/button")) {
        image->setSprite(sprite);
        image->imageType = Image::ImageType::Sliced;
    } else {
        image->color = {0.25f, 0.55f, 0.95f, 1};
    }
    auto* button = close.addComponent<Button>();
    // The local variable close hides the method of that name, hence the explicit this.
    button->addListener([this] { this->close(); });
    Object& closeLabel = w.createObject("Label", &close);
    place(closeLabel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = closeLabel.addComponent<Text>();
    text->setText("Close");
    text->fontSize = 48;
    text->alignment = Alignment::MiddleCenter;
    text->color = white;
    text->raycastTarget = false;

    root_ = &root;
    closeObject_ = &close;
    closeButton_ = button;
}

void UiAdPresenter::begin(const std::string& placement, platform::Adverts::Result planned,
                          Closed closed) {
    planned_ = planned;
    closed_ = std::move(closed);
    remaining_ = seconds_;
    // A panel from an earlier advert is used again; it is built anew only when there was none or
    // its world took it away.
    if (!root_)
        if (World* w = World::tryCurrent()) build(*w);
    if (!root_) {
        // No world to show it in: nothing to wait for.
        close();
        return;
    }
    if (Text* t = placementText_.get()) t->setText(placement);
    // A step of zero seconds writes the first number and hides the Close button before the panel
    // is shown, so no frame shows what the last advert left. It relies on closed_ being set above,
    // or update would return at once.
    update(0.0f);
    root_->setActive(true);
}

void UiAdPresenter::update(float unscaledSeconds) {
    if (!showing()) return;
    if (!root_) {
        // The panel went with its world; the advert cannot be closed by hand.
        close();
        return;
    }
    remaining_ = std::max(0.0f, remaining_ - unscaledSeconds);
    const bool done = remaining_ <= 0.0f;
    // Rounded up, so 4.2 seconds left reads 5 and the 1 stays until the time is really over; then
    // the text is empty.
    if (Text* t = countdownText_.get())
        t->setText(done ? std::string() : std::to_string(static_cast<int>(std::ceil(remaining_))));
    if (Object* c = closeObject_.get(); c && c->activeSelf() != done) c->setActive(done);
}

void UiAdPresenter::close() {
    // The callback is taken out first and called last. By then showing() is false and the panel
    // hidden, so a callback that begins another advert finds a clean state, and nothing here hides
    // the new one afterwards.
    Closed done = std::exchange(closed_, nullptr);
    hide();
    if (done) done(planned_);
}

void UiAdPresenter::cancel() {
    // Dropping the callback first means the planned outcome is never reported.
    closed_ = nullptr;
    hide();
}

void UiAdPresenter::hide() {
    if (Object* r = root_.get(); r && r->activeSelf()) r->setActive(false);
}

void installUiAdPresenter(platform::SimulatedAdverts& adverts, float seconds) {
    adverts.setPresenter(std::make_unique<UiAdPresenter>(seconds));
}

}  // namespace engine
