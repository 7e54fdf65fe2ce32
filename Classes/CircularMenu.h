#pragma once
// A menu whose buttons fly out from its centre to evenly spaced points on an arc, and fly back.
#include <vector>

#include "ui/Menu.h"

class CircularMenu : public eng::Menu {
public:
    /// Angles in degrees, counter-clockwise from the x axis; `count` buttons planned (at least 2).
    static CircularMenu* create(float radius, float startAngle, float endAngle, int count);
    bool initWithArc(float radius, float startAngle, float endAngle, int count);

    /// Adds a button at the centre, invisible until unfolded.
    void addButton(eng::MenuItem* item);
    void unfold();
    void fold();

    float radius = 0;
    float startAngle = 0;
    float endAngle = 0;
    int buttonCount = 2;
    bool folded = true;
    int addedCount = 0;
    float angleStep = 0;
    std::vector<eng::Vec2> targets;
};
