#pragma once
// A fixed course, as Classic and Race run it: plain steps until its last row exists, then a green finish
// block above that row, the bottom row recycled after each step, and the last tap slides two rows and
// completes. A member of the mode, which hands itself in.
#include <vector>

#include "base/Ref.h"

namespace eng {
class Action;
class Sprite;
} // namespace eng

class GameLayer;

class FinishCourse {
public:
    FinishCourse();
    ~FinishCourse(); // out of line: the pools' actions are complete only there
    FinishCourse(const FinishCourse&) = delete;
    FinishCourse& operator=(const FinishCourse&) = delete;

    /// The push of `board`'s course, `length` rows long; `block` is the course's finish block, made on first
    /// use (the mode keeps it).
    void push(GameLayer& board, int length, eng::Sprite*& block);
    /// A hidden green block two screens high above row `length`, in `board`'s tile node.
    static eng::Sprite* makeFinishBlock(GameLayer& board, int length);

private:
    /// The last tap's slide of two rows that completes `board`'s course: made once, run again by each course.
    eng::Action* finishingSlide(GameLayer& board);

    // The finish stretch's steps, one pool per kind: a pool hands out any idle step of the right length.
    std::vector<eng::RefPtr<eng::Action>> slides_;
    std::vector<eng::RefPtr<eng::Action>> recycles_;
    eng::RefPtr<eng::Action> finish_;
};
