#pragma once
// Triple mode: a 6 x 6 endless board with three black tiles a row, each finger judged on its own.
#include "game/GameDouble.h"

class GameTriple : public GameDouble {
public:
    GameTriple();

    /// A 6 x 6 board with the single-touch listener of the endless board (not Double's).
    bool init() override;
    /// A missed black tile ends on three bands; a white tap on red.
    void end(eng::Node* tile) override;
    eng::Color3B getDoubleTileColor(int tag, int column) override;
    using GameDouble::end;

protected:
    /// Three different columns of a shuffle of all six.
    uint32_t pickBlackColumns() override;
};
