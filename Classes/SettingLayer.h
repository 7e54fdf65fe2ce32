#pragma once
// The settings screen: five full-width bars stacked from the bottom (back, contact, sound type, rate, more
// games). The only setting it changes is the sound type, which it cycles through its four values.
#include "scene/Scene.h"

class SettingLayer : public eng::Layer {
public:
    static constexpr int BUTTON_COUNT = 5;
    static constexpr int kMenuTag = 1;
    static constexpr int kTextTag = 4;

    static SettingLayer* create();
    bool init() override;

    /// Slides the home screen back in from the right.
    void onBackClicked(eng::Ref* sender);
    /// Mails the contact address.
    void onContactClicked(eng::Ref* sender);
    /// The next sound type: its label, then the stored setting, then a touch sound in the new type.
    void onSoundTypeClicked(eng::Ref* sender);
    void onRateClicked(eng::Ref* sender);
    void onMoreGamesClicked(eng::Ref* sender);

    /// The localisation key of a sound type's label ("Sound: OFF" ...).
    static const char* soundTypeLabel(int type);
};
