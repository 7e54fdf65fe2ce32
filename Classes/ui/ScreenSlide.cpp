/*
 * Builds the eased moves that swap two screens and starts both in the same call.
 */
#include "ui/ScreenSlide.h"

#include "actions/Actions.h"
#include "scene/Node.h"

using namespace eng;

ActionInterval* screenSlide(Vec2 target, float duration) { return EaseExponentialInOut::create(MoveTo::create(duration, target)); }

Action* slideScreens(Node* incoming, Node* outgoing, Vec2 from) {
    // With `from` (640, 0) the outgoing screen ends at (-640, 0).
    if (outgoing) outgoing->runAction(Sequence::create({screenSlide(-from), RemoveSelf::create()}));
    Action* in = screenSlide({0, 0});
    incoming->runAction(in);
    return in;
}
