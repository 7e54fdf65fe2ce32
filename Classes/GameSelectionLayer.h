#pragma once
// The mode selection pages: a grid of mode cells, circular sub-mode menus and a bottom bar.
#include "game/GameMode.h"
#include "scene/Scene.h"

namespace eng {
class Menu;
class MenuItem;
} // namespace eng
class CircularMenu;
class TouchMaskLayer;

class GameSelectionLayer : public eng::Layer {
public:
    /// Page 0 (modes 0 to 23) or page 1 (24 to 32); the layer carries tag 101.
    static GameSelectionLayer* create(int page);
    bool initWithPage(int page);

    void onGameClicked(eng::Ref* cell);
    void onBackHomeClicked(eng::Ref* sender);
    void onNextPageClicked(eng::Ref* sender);
    void onPrePageClicked(eng::Ref* sender);
    void touchResultCallback(TouchMaskLayer* mask, bool inside);
    /// The sub-mode menu of `mode` with `count` buttons, placed at `centre`.
    CircularMenu* generateSubModeMenu(GameMode mode, int count, eng::Vec2 centre);

    int page = 0;
    TouchMaskLayer* touchMask = nullptr;
    CircularMenu* openMenu = nullptr;

    static constexpr int kPage0Tag = 101;
    static constexpr int kPage1Tag = 100;

private:
    void addCell(eng::Menu* grid, int row, int column, GameMode mode);
    void addBottomBar(eng::Menu* grid);
    eng::MenuItem* makeBarItem(const char* key, float x, float width, eng::Color3B colour, bool arrowRight,
                               void (GameSelectionLayer::*callback)(eng::Ref*));
    void hideMask(bool atOnce);
    static void startGame(GameMode mode, int subMode);
    eng::Size cellSize_;
};
