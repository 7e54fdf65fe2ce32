#pragma once
// What a result screen asks of the game it lies on: play again, or leave for the mode's selection page.

class ResultOwner {
public:
    /// A new run of the same mode; the screen removes itself afterwards.
    virtual void again() = 0;
    /// Back to the selection page of the mode.
    virtual void leave() = 0;

protected:
    ~ResultOwner() = default;
};
