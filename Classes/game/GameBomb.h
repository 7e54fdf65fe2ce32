#pragma once
// Crazy: the endless board where every few rows a bomb takes the place of the black tile; that row has
// nothing to tap, and tapping the bomb ends the game.
#include "game/CoverPool.h"
#include "game/GameArcade.h"

class GameBomb : public GameArcade {
public:
    GameBomb();

    bool init() override;
    /// The board's own judge first (lowest row only, error sound on white); a touch it leaves is tested
    /// against the bombs below the lowest black tile.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void reload() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    void newRow() override;
    void recycleTile(eng::Node* tile) override;

    /// A bomb from the pool (or new) showing the tile-sized centre of its picture, listed as active.
    eng::Sprite* getFreeBomb();
    /// Unlinks a bomb from its tile, hides it and puts it first among the free bombs.
    void recycleBomb(eng::Node* bomb);

    CoverPool bombs;
    int shortestInterval = 5;
    int longestInterval = 15;
    int rowsSinceBomb = 0;
    int nextBombInterval = 0;

private:
    void detonate(eng::Sprite* tile);
};
