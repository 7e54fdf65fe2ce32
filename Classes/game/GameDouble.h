#pragma once
// Double mode: the endless board with two black tiles a row ("CLASSIC": two random columns, "TWINS": a
// column and its mirror), played with several fingers at once. The base of Triple.
#include <cstdint>
#include <vector>

#include "game/GameArcade.h"

namespace eng {
class EventListenerTouchAllAtOnce;
}

class GameDouble : public GameArcade {
public:
    explicit GameDouble(int subMode);
    ~GameDouble() override;

    bool init() override;
    /// Judges every touch of one event; the white check looks at the row that was lowest when it arrived.
    virtual void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void reset() override;
    /// A missed black tile ends on the mode's banded background; a white tap on red.
    void end(eng::Node* tile) override;
    void newRow() override;
    /// The colour of a tile from its tag and column.
    virtual eng::Color3B getDoubleTileColor(int tag, int column);
    /// Presses every black tile that is due, several fingers in a frame.
    void autoplayStep(AutoplayInput& input) override;
    using GameArcade::end;

    eng::EventListenerTouchAllAtOnce* multiTouchListener = nullptr;

protected:
    /// The columns of a new row's black tiles, one bit per column.
    virtual uint32_t pickBlackColumns();
    /// A white tap ends on red; a missed black tile ends on the result screen over bands of these colours,
    /// left to right.
    void endOnBands(eng::Node* tile, const eng::Color3B* colours, int count);

private:
    void placeRow(float y);
    void judgeFinger(eng::Vec2 point, int whiteRowStart);
};
