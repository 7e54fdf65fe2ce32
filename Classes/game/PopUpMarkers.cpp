/*
 * Keeps a growing list of sprite and action pairs: take() hands out a sprite that has no parent,
 * or adds a pair, and pop() finds the pair again by its sprite to run the action kept with it.
 */
#include "game/PopUpMarkers.h"

#include "actions/Actions.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
Action* makePop() {
    return Sequence::create({EaseExponentialInOut::create(ScaleTo::create(0.2f, 1.5f)), DelayTime::create(0.3f),
                             EaseExponentialInOut::create(ScaleTo::create(0.2f, 0)), RemoveSelf::create()});
}
} // namespace

PopUpMarkers::PopUpMarkers() = default;

PopUpMarkers::~PopUpMarkers() = default;

Sprite* PopUpMarkers::take(Texture* picture) {
    Rect whole;
    if (picture) whole.size = picture->getContentSize();
    // A marker off every layer has finished its pop (the pop's last step takes it off).
    for (Marker& marker : markers_) {
        if (marker.sprite->getParent()) continue;
        marker.sprite->setTexture(picture);
        marker.sprite->setTextureRect(whole);
        return marker.sprite.get();
    }
    if (markers_.empty()) markers_.reserve(4);
    Sprite* sprite = Sprite::createWithTexture(picture, whole);
    markers_.push_back({sprite, makePop()});
    return sprite;
}

void PopUpMarkers::pop(Sprite* marker, Node* parent, int z) {
    for (Marker& kept : markers_) {
        // A sprite that is not in the list matches nothing, so the call ends without adding it to
        // `parent`.
        if (kept.sprite.get() != marker) continue;
        // The last pop left the sprite at scale 0, so the starting size is set anew for each run.
        marker->setScale(0.1f);
        parent->addChild(marker, z);
        marker->runAction(kept.pop.get());
        return;
    }
}
