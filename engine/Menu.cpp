/*
 * Builds a touch menu out of image items. Menu::init registers one swallowing listener whose
 * callbacks share selectedItem_: a touch begins on the item that itemAt finds, moves toggle that
 * item's look, and ending on it runs its callback. Items change their look by swapping the
 * visibility of two child sprites. The sprites and the selected item are retained, so their
 * pointers stay valid when the tree changes during a touch.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Sprite.h"

namespace eng {

// ---- MenuItemImage -----------------------------------------------------
MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    return createAutoreleased<MenuItemImage>(normal, selected, std::move(cb));
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected, Callback cb) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    normal_ = normal;
    selected_ = selected;
    cb_ = std::move(cb);
    // The item keeps its own references to its sprites: they stay valid even
    // if its children are removed.
    normalSprite_ = Sprite::create(normal);
    if (!normalSprite_) return false;
    normalSprite_->retain();
    normalSprite_->setAnchorPoint(Vec2::ZERO);
    addChild(normalSprite_);
    setContentSize(normalSprite_->getContentSize());
    if (!selected.empty()) {
        selectedSprite_ = Sprite::create(selected);
        // A selected image that yields no sprite is tolerated: selected() then does nothing and
        // the normal sprite stays visible.
        if (selectedSprite_) {
            selectedSprite_->retain();
            selectedSprite_->setAnchorPoint(Vec2::ZERO);
            selectedSprite_->setVisible(false);
            addChild(selectedSprite_);
        }
    }
    return true;
}

MenuItemImage::~MenuItemImage() {
    if (normalSprite_) normalSprite_->release();
    if (selectedSprite_) selectedSprite_->release();
}

void MenuItemImage::selected() {
    if (selectedSprite_ && normalSprite_) {
        normalSprite_->setVisible(false);
        selectedSprite_->setVisible(true);
    }
}

void MenuItemImage::unselected() {
    if (normalSprite_) normalSprite_->setVisible(true);
    if (selectedSprite_) selectedSprite_->setVisible(false);
}

void MenuItemImage::activate() {
    if (!enabled_ || !cb_) return;
    // The callback may remove this item from its menu, so an extra reference keeps it alive until
    // the call returns.
    retain();
    Callback cb = cb_;  // the callback may replace this item's callback
    cb(this);
    release();
}

// ---- Menu --------------------------------------------------------------
Menu::~Menu() { setSelected(nullptr); }

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::createWithItems(const std::vector<MenuItemImage*>& items) {
    Menu* m = createAutoreleased<Menu>();
    if (m && !m->initWithItems(items)) return nullptr;
    return m;
}

bool Menu::init() {
    Director* d = Director::getInstance();
    Size vs = d->getVisibleSize();
    Vec2 vo = d->getVisibleOrigin();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(vs);
    // With the anchor ignored this point is the menu's own origin, so an item at (0, 0) appears at
    // the centre. A visible size of 800 by 600 with origin (0, 0) gives (400, 300).
    setPosition(vo + Vec2(vs.width / 2, vs.height / 2));
    // A repeated init refreshes the geometry but does not register a second listener.
    if (listener_) return true;

    listener_ = EventListenerTouchOneByOne::create();
    if (!listener_) return false;
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !isVisible()) return false;
        // isVisible covers the node's own flag only, so a hidden ancestor has to be looked for
        // here.
        for (Node* p = getParent(); p; p = p->getParent())
            if (!p->isVisible()) return false;
        MenuItemImage* item = itemAt(t->getLocation());
        if (!item) return false;
        setSelected(item);
        item->selected();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        if (!selectedItem_) return;
        if (itemAt(t->getLocation()) == selectedItem_)
            selectedItem_->selected();
        else
            selectedItem_->unselected();
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        MenuItemImage* item = selectedItem_;
        if (!item) return;
        // Clearing the selection drops the menu's reference, so a local one carries the item
        // through unselected and activate. The selection is already empty when the callback runs.
        item->retain();
        setSelected(nullptr);
        item->unselected();
        if (enabled_ && itemAt(t->getLocation()) == item) item->activate();
        item->release();
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        if (selectedItem_) selectedItem_->unselected();
        setSelected(nullptr);
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

bool Menu::initWithItems(const std::vector<MenuItemImage*>& items) {
    for (MenuItemImage* item : items)
        if (item) addChild(item);
    return true;
}

void Menu::setSelected(MenuItemImage* item) {
    if (item == selectedItem_) return;
    // The new item is retained and stored before the old one is released, so selectedItem_ never
    // points at an item being destroyed by that release.
    if (item) item->retain();
    MenuItemImage* old = selectedItem_;
    selectedItem_ = item;
    if (old) old->release();
}

MenuItemImage* Menu::itemAt(const Vec2& world) const {
    const auto& kids = getChildren();
    // Children are in draw order, so walking backwards meets the topmost item first. Hidden and
    // disabled items are passed over, which lets an item beneath them be hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(world);
        const Size& s = item->getContentSize();
        // For an item with a zero scale, local is a point far outside, so it is not hit.
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace eng
