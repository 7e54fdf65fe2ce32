/*
 * Places menu items on an arc and animates them between its centre and their places. Adding a
 * button works out its target once and tags the child with its index; unfolding and folding then
 * walk the indices, so a child's tag and its entry in the target list must keep matching.
 */
#include "CircularMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actions/Actions.h"

using namespace eng;

CircularMenu* CircularMenu::create(float radius, float startAngle, float endAngle, int count) {
    auto* menu = new CircularMenu();
    if (!menu->init() || !menu->initWithArc(radius, startAngle, endAngle, count)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool CircularMenu::initWithArc(float radius_, float startAngle_, float endAngle_, int count) {
    radius = radius_;
    startAngle = startAngle_;
    endAngle = endAngle_;
    buttonCount = std::max(count, 2);
    folded = true;
    addedCount = 0;
    // With n buttons there are n - 1 gaps, so the first lands on the start angle and the last on
    // the end angle: 90 to -90 with 3 buttons gives steps of -90. The minimum of two keeps the
    // divisor at 1 or more.
    angleStep = (endAngle - startAngle) / static_cast<float>(buttonCount - 1);
    setEnabled(false);
    return true;
}

void CircularMenu::addButton(MenuItem* item) {
    if (!item) return;
    item->setScale(0);
    item->setPosition(0, 0);
    addChild(item, 0, addedCount);
    const float radians = (startAngle + static_cast<float>(addedCount) * angleStep) * std::numbers::pi_v<float> / 180;
    targets.push_back({radius * std::cos(radians), radius * std::sin(radians)});
    ++addedCount;
}

void CircularMenu::unfold() {
    for (int i = 0; i < addedCount; ++i) {
        Node* button = getChildByTag(i);
        if (!button) continue;
        // Without this, a tap during the animation would leave two opposite moves running on the
        // same button.
        button->stopAllActions();
        button->runAction(EaseElasticIn::create(MoveTo::create(0.3f, targets[i]), 1.5f));
        button->runAction(EaseElasticIn::create(ScaleTo::create(0.3f, 1), 1.5f));
    }
    folded = false;
    setEnabled(true);
}

void CircularMenu::fold() {
    for (int i = 0; i < addedCount; ++i) {
        Node* button = getChildByTag(i);
        if (!button) continue;
        button->stopAllActions();
        button->runAction(EaseExponentialInOut::create(MoveTo::create(0.3f, {0, 0})));
        button->runAction(EaseExponentialInOut::create(ScaleTo::create(0.3f, 0)));
    }
    folded = true;
    setEnabled(false);
}
