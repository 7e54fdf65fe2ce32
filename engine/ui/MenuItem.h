#pragma once
// Tappable items of a Menu: a callback, and pictures for the normal, selected and disabled looks.
#include <functional>
#include <string>

#include "scene/Node.h"

namespace eng {

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    static MenuItem* create(MenuCallback callback = nullptr);
    bool init() override;

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    /// Runs the callback with this item (enabled items only).
    virtual void activate();
    /// The finger is on the item.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// An item that shows one of up to three nodes: normal, selected (else normal), disabled (else normal).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, MenuCallback callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback);
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();

    Node* normal_ = nullptr; // children of this item
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

/// A MenuItemSprite built from picture files; an empty name means no picture for that look.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", MenuCallback callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, MenuCallback callback);
};

} // namespace eng
