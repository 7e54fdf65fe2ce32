/*
 * Supplies helpers that keep no state of their own: the caller owns the tiles, counters and action
 * pools and passes them in. The random choices here go through randomBelow(), so they follow the
 * shared source. The scroll helpers build an action once and hand it out again when it has no
 * target. The hit test resizes the tile itself to measure a tap, so its result and the tile's
 * scale belong together.
 */
#include "game/TileRules.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Helper/Share/Sharer.h"
#include "Helper/Share/Tools.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "math/Random.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"

using namespace eng;

namespace tiles {

int randomBelow(int bound) { return bound > 0 ? static_cast<int>(Random::shared().below(bound)) : 0; }

// With a `runLength` of 3, three calls draw freely and the fourth is forced, then the count
// restarts at 0. Free draws leave `lastForced` alone, so a forced column differs from the last
// forced one, not necessarily from the row just before.
int nextBlackColumn(int columns, int runLength, int& counter, int& lastForced) {
    if (counter++ < runLength) return randomBelow(columns);
    // A single column has no other to change to; the loop below would never end.
    if (columns > 1) {
        int column;
        do {
            column = randomBelow(columns);
        } while (column == lastForced);
        lastForced = column;
    } else {
        lastForced = 0;
    }
    counter = 0;
    return lastForced;
}

Vec2 gapScale(Size tileSize) {
    const Director& director = Director::instance();
    // One device pixel in design units: at a screen scale of 2 the gap is 0.5, so a tile 100 wide
    // gets a scale of 0.995.
    const float gapX = 1.0f / director.getScaleX(), gapY = 1.0f / director.getScaleY();
    return {(tileSize.width - gapX) / tileSize.width, (tileSize.height - gapY) / tileSize.height};
}

void markTappedRowsPassed(std::vector<Sprite*>& tiles, int columns) {
    auto tapped = std::find_if(tiles.begin(), tiles.end(), [](Sprite* t) { return t->getTag() == kTileTapped; });
    if (tapped == tiles.end()) return;
    const int index = static_cast<int>(tapped - tiles.begin());
    // With four columns, a tapped tile at index 5 gives a row end of 8; the list's size caps it
    // when the last row is short.
    const int rowEnd = std::min((index / columns + 1) * columns, static_cast<int>(tiles.size()));
    for (int i = 0; i < rowEnd; ++i) tiles[i]->setTag(kTilePassed);
}

Color3B paleOf(Color3B c) {
    // A channel of 0 becomes 204, 100 becomes 224 and 255 stays 255.
    auto pale = [](uint8_t v) { return static_cast<uint8_t>(0.2f * v + 0.8f * 255); };
    return {pale(c.r), pale(c.g), pale(c.b)};
}

void flashWrongTile(Sprite* tile) {
    const Color3B own = tile->getColor();
    const Color3B red{252, 62, 57};
    auto tint = [](Color3B c) { return EaseExponentialOut::create(TintTo::create(0.1f, c.r, c.g, c.b)); };
    // Six tints of 0.1 seconds each, the last one red, so the tile stays red afterwards.
    tile->runAction(Repeat::create(Sequence::create({tint(red), tint(own), tint(red)}), 2));
}

std::vector<Color3B> selectedColors() {
    std::vector<Color3B> colours;
    const std::string stored = KeyValueStore::instance().getStringForKey("SelectedColorKey", "");
    for (const std::string& piece : Tools::splitString(stored, ","))
        colours.push_back(Tools::convertColorFromInt(atoi(piece.c_str())));
    return colours;
}

Label* makeStartLabel(float tileWidth) {
    const float s = Director::instance().getScaleX();
    Label* label = Label::createWithSystemFont(
        Sharer::tr("Start"), "SourceSansPro-Bold.ttf", 60 * s);
    label->setVisible(false);
    const float width = label->getContentSize().width;
    float scale = 1 / s;
    // The text is made at `s` times its size and drawn at 1/s, which keeps it sharp; a text too
    // wide for the tile shrinks further. An empty text has no width to divide by.
    if (width > 0) scale = std::min(scale, (tileWidth - 10 * s) / width);
    label->setScale(scale);
    return label;
}

namespace {
/// A step of `pool` that is not running and lasts `duration`, else a new one from `make` that joins it.
template <class Make>
Action* idleStep(std::vector<RefPtr<Action>>& pool, float duration, Make&& make) {
    // Only the duration is compared, and a reused step keeps the distance and callback it was made
    // with, so a pool must hold one kind of step with one distance and callback per duration. Run
    // the step before asking for another: until then it still counts as idle.
    for (const RefPtr<Action>& step : pool)
        if (!step->getTarget() && static_cast<FiniteTimeAction*>(step.get())->getDuration() == duration)
            return step.get();
    Action* step = make();
    pool.emplace_back(step);
    return step;
}
} // namespace

Action* idleScrollStep(std::vector<RefPtr<Action>>& pool, float duration, float distance,
                       const std::function<void()>& then) {
    return idleStep(pool, duration, [&] {
        return Sequence::create({EaseSineOut::create(MoveBy::create(duration, {0, -distance})), CallFunc::create(then)});
    });
}

Action* idleSlideStep(std::vector<RefPtr<Action>>& pool, float duration, float distance) {
    return idleStep(pool, duration, [&] { return EaseSineOut::create(MoveBy::create(duration, {0, -distance})); });
}

Action* idleRecycleStep(std::vector<RefPtr<Action>>& pool, float duration, const std::function<void(Node*)>& recycle) {
    return idleStep(pool, duration, [&] { return Sequence::create({DelayTime::create(duration), CallFuncN::create(recycle)}); });
}

bool acceptsTap(Sprite* tile, Vec2 point, Vec2 restScale, int& misses, int& allowance, TapBox box) {
    if (box == TapBox::Upright) tile->setScaleY(2.0f);
    if (box == TapBox::Sideways) tile->setScaleX(2.0f);
    // Measured before the box widens across the travel, so a hit here is no near miss and resets
    // the count.
    const bool strict = tile->getBoundingBox().containsPoint(point);
    if (box == TapBox::Upright) tile->setScaleX(1.5f);
    if (box == TapBox::Sideways) tile->setScaleY(1.5f);
    if (strict) {
        misses = 0;
        allowance = randomBelow(5);
        return true;
    }
    // Taps just beside the tile count a few times in a row, never forever.
    if (++misses > allowance) {
        // With an allowance of 2, two misses in a row may still pass by the wider box; the third
        // is refused wherever it lands and draws a new allowance.
        misses = 0;
        allowance = randomBelow(5);
    } else if (tile->getBoundingBox().containsPoint(point)) {
        return true;
    }
    tile->setScale(restScale.x, restScale.y);
    return false;
}

} // namespace tiles
