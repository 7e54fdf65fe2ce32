#pragma once
// The mode selection pages: a grid of mode cells, circular sub-mode menus and a bottom bar.
#include <string>

#include "game/GameMode.h"
#include "scene/Scene.h"

namespace eng {
class Menu;
class MenuItem;
class MenuItemSprite;
} // namespace eng
class CircularMenu;
class TouchMaskLayer;

class GameSelectionLayer : public eng::Layer {
public:
    /// Page 0 (modes 0 to 23) or page 1 (24 to 32); the layer carries tag 101.
    static GameSelectionLayer* create(int page);
    bool initWithPage(int page);
    /// One cell of the grid (a quarter of the width, a seventh of the height less 10).
    eng::Size getCellSize() const { return cellSize_; }

    void onGameClicked(eng::Ref* cell);
    void onBackHomeClicked(eng::Ref* sender);
    void onNextPageClicked(eng::Ref* sender);
    void onPrePageClicked(eng::Ref* sender);
    void touchResultCallback(TouchMaskLayer* mask, bool inside);
    /// The sub-mode menu of `mode` with `count` buttons, placed at `centre`.
    CircularMenu* generateSubModeMenu(GameMode mode, int count, eng::Vec2 centre);
    SubModeArc arcToTheTop(eng::Vec2 centre, const std::string& picture) const;

    int page = 0;
    TouchMaskLayer* touchMask = nullptr;
    CircularMenu* openMenu = nullptr;

    static constexpr int kPage0Tag = 101;
    static constexpr int kPage1Tag = 100;
    /// The scene tag of selection page `page`.
    static int tagOfPage(int page) { return page == 1 ? kPage1Tag : kPage0Tag; }

    /// Opens `mode` as a cell or sub-mode button does: the factory's layer in a new scene that replaces the
    /// running one. False (logged, the running scene stays) when the factory builds nothing.
    static bool startGame(GameMode mode, int subMode);
    /// startGame() for a mode given by catalogue name or number, as the runner's "start" line gives it:
    /// a sub-mode of its menu (0 for a mode without one). Answers empty when the
    /// mode started, else the reason.
    static std::string startGameNamed(const std::string& mode, int subMode);

private:
    void addCell(eng::Menu* grid, int row, int column, GameMode mode);
    void addBottomBar(eng::Menu* grid);
    eng::MenuItem* makeBarItem(const char* key, float x, float width, eng::Color3B colour, bool arrowRight,
                               void (GameSelectionLayer::*callback)(eng::Ref*));
    void hideMask(bool atOnce);
    eng::Size cellSize_;
};
