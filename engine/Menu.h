#pragma once
// A menu of image items. The menu is its own touch listener (scene-graph
// priority, swallowing): a touch that begins on an enabled, visible item
// selects it; ending on the same item activates it (calls its callback).
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Sprite;
class EventListenerTouchOneByOne;

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb);
    bool init(const std::string& normal, const std::string& selected, Callback cb);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void selected();
    void unselected();
    void activate();
    const std::string& getNormalImage() const { return normal_; }
    Sprite* getNormalSprite() const { return normalSprite_; }
    const char* typeName() const override { return "MenuItemImage"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    MenuItemImage() = default;
    ~MenuItemImage() override;

private:
    std::string normal_, selected_;
    Callback cb_;
    Sprite* normalSprite_ = nullptr;
    Sprite* selectedSprite_ = nullptr;
    bool enabled_ = true;
};

class Menu : public Node {
public:
    // The menu sits at the centre of the visible area, content size = visible
    // size, anchor ignored (like a layer).
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItemImage*>& items);
    template <class... I>
    static Menu* create(MenuItemImage* first, I*... rest) { return createWithItems({first, rest...}); }
    bool init() override;
    bool initWithItems(const std::vector<MenuItemImage*>& items);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    const char* typeName() const override { return "Menu"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Menu() = default;
    ~Menu() override;

private:
    MenuItemImage* itemAt(const Vec2& world) const;
    EventListenerTouchOneByOne* listener_ = nullptr;
    void setSelected(MenuItemImage* item);
    MenuItemImage* selectedItem_ = nullptr;  // retained while a touch holds it
    bool enabled_ = true;
};

}  // namespace eng
