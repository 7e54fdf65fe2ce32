// Every boxed text of the screens, in every string table, at a small and a large phone frame: its ink
// stays inside its box (with a small margin) and is drawn at least half its size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "GameFixture.h"
#include "GameOver.h"
#include "GameSelectionLayer.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/Sharer.h"
#include "SettingLayer.h"
#include "game/BaseGameLayer.h"
#include "game/GameRace.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/NineSliceSprite.h"
#include "ui/Scale9Sprite.h"
#include "ui/PopupLayer.h"

using namespace eng;

namespace {

// Slack in expectInside: ink may stand out of its box by up to 2 units on any side before a check
// fails.
constexpr float kMargin = 2; // design units

// Converts two opposite corners of the node to world space and sorts them, so a mirrored node
// still gives a positive size: corners at x 300 and 100 give origin 100 and width 200. It holds
// for moved and scaled nodes; with a rotation the two corners no longer span the node's bounds.
Rect worldRect(const Node* node) {
    const Vec2 a = node->convertToWorldSpace({0, 0});
    const Vec2 b = node->convertToWorldSpace({node->getContentSize().width, node->getContentSize().height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::string describe(const Rect& r) {
    return "[" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           " x " + std::to_string(r.size.height) + "]";
}

// Looks the key up in the table of the current language, so it must be called after
// changeLanguage.
std::string tr(const std::string& key) {
    return Sharer::shareApp()->shareLocalizedString()->localizedStringForKey(key);
}

struct Frame {
    int width, height;
};

class BoxedTexts : public test::GameFixture, public ::testing::WithParamInterface<Frame> {
protected:
    // The frame size has to be set before the base set-up runs, so that the set-up already finds
    // the size of this parameter.
    void SetUp() override {
        frameWidth_ = GetParam().width;
        frameHeight_ = GetParam().height;
        GameFixture::SetUp();
    }

    /// The label's ink inside `box` less the margin, at half its size or more.
    void expectInside(const Label* label, const Rect& box, const std::string& where) {
        const Rect ink = worldRect(label);
        const std::string what = where + " \"" + label->getString() + "\" " + describe(ink) + " in " + describe(box);
        EXPECT_GE(ink.getMinX(), box.getMinX() - kMargin) << what;
        EXPECT_LE(ink.getMaxX(), box.getMaxX() + kMargin) << what;
        EXPECT_GE(ink.getMinY(), box.getMinY() - kMargin) << what;
        EXPECT_LE(ink.getMaxY(), box.getMaxY() + kMargin) << what;
        // Without this a text could pass by shrinking until nobody can read it. A label of size 40
        // must be drawn at 20 or more.
        EXPECT_GE(label->getRenderedFontSize() * 2, label->getFontSize()) << what;
    }

    // Depth first through all descendants; the start node itself is not visited, even if it is a
    // label.
    void forEachLabel(Node* node, const std::function<void(Label*)>& visit) {
        for (const auto& child : node->getChildren()) {
            if (auto* label = dynamic_cast<Label*>(child.get())) visit(label);
            forEachLabel(child.get(), visit);
        }
    }

    Scene* show(Node* layer) {
        Scene* scene = Scene::create();
        scene->addChild(layer);
        return scene;
    }

    // Labels directly under the layer are the names in the grid cells; labels deeper down belong
    // to the bars. The two groups are held to different boxes.
    void checkSelection(int page, const std::string& language) {
        GameSelectionLayer* layer = GameSelectionLayer::create(page);
        show(layer);
        const Size cell = layer->getCellSize();
        const float top = layer->getContentSize().height;
        int names = 0;
        for (const auto& child : layer->getChildren()) {
            auto* label = dynamic_cast<Label*>(child.get());
            if (!label) continue;
            const Vec2 at = label->getPosition();
            // Finds the cell from the label's position, with rows counted from the top while y
            // grows upwards. With cells of 200 x 100 and a top of 800, a label at (300, 650) is in
            // column 1, row 1, and its box runs from (200, 600) to (400, 700). The box is in layer
            // coordinates, so the layer has to sit unscaled at the world origin.
            const float column = std::floor(at.x / cell.width), row = std::floor((top - at.y) / cell.height);
            expectInside(label, {column * cell.width, top - (row + 1) * cell.height, cell.width, cell.height},
                         language + " page " + std::to_string(page) + " cell");
            ++names;
        }
        // Keeps the loop from passing when it found no labels to check.
        EXPECT_GT(names, 8);
        // The bottom bars: their texts sway 10 to each side.
        forEachLabel(layer, [&](Label* label) {
            if (label->getParent() == layer) return;
            // Narrowing the box by the sway on both sides lets one check of the resting text cover
            // both ends of the movement: a bar from 0 to 300 leaves 10 to 290.
            Rect bar = worldRect(label->getParent());
            bar.origin.x += 10;
            bar.size.width -= 20;
            expectInside(label, bar, language + " bar");
        });
    }

    void checkSettings(const std::string& language) {
        SettingLayer* layer = SettingLayer::create();
        show(layer);
        forEachLabel(layer, [&](Label* label) { expectInside(label, worldRect(label->getParent()), language + " settings"); });
    }

    void checkResult(const std::string& language) {
        GameOver* screen = GameOver::create(kModeClassic, 1);
        show(screen);
        screen->initScore(12345);
        const Rect whole = worldRect(screen);
        forEachLabel(screen, [&](Label* label) {
            // A text on a plate is held to the plate and also to the screen, because a plate may
            // itself reach past the screen's edge. Other texts have only the screen as their box.
            const bool onPlate = dynamic_cast<Scale9Sprite*>(label->getParent()) != nullptr;
            expectInside(label, onPlate ? worldRect(label->getParent()) : whole, language + " result");
            if (onPlate) expectInside(label, whole, language + " result plate");
        });
    }

    void checkQuitDialog(const std::string& language) {
        // The strings from tr live until the end of this statement, so the pointers are good
        // during create only.
        PopupLayer* popup = PopupLayer::create(tr("Are you sure to quit?").c_str(), "", nullptr, tr("End Game").c_str(),
                                               tr("Play On").c_str());
        // A failed ASSERT leaves this helper only; the calling test goes on with its next check.
        ASSERT_NE(popup, nullptr);
        show(popup);
        // As shown: the panel at its full scale.
        popup->getPanel()->setScale(0.5f * Director::instance().getWinSize().width / 320);
        // Measured after the panel's scale is set, since the scale changes every rectangle below
        // it.
        const Rect left = worldRect(popup->getButton(0)), right = worldRect(popup->getButton(1));
        for (int i = 0; i < 2; ++i) {
            NineSliceSprite* button = popup->getButton(i);
            expectInside(dynamic_cast<Label*>(button->getChildren().front().get()), worldRect(button),
                         language + " dialog button");
        }
        for (const auto& child : popup->getPanel()->getChildren()) {
            auto* label = dynamic_cast<Label*>(child.get());
            if (!label || label->getString().empty()) continue;
            const Rect text = worldRect(label);
            // The box spans both buttons from outer edge to outer edge, but takes its height from
            // the text itself, so only the width is really tested here.
            expectInside(label, {left.getMinX(), text.getMinY(), right.getMaxX() - left.getMinX(), text.size.height},
                         language + " dialog text");
        }
    }

    void checkRace(const std::string& language) {
        auto* race = dynamic_cast<GameRace*>(BaseGameLayer::create(kModeRace, 0));
        ASSERT_NE(race, nullptr);
        show(race);
        race->level = 9;
        race->nextLevel(); // level 10: the widest level text of a usual game
        // Measured after nextLevel, so the neighbours have the texts of level 10.
        const Rect count = worldRect(race->countLabel), time = worldRect(race->timeLabel);
        const Rect bar = worldRect(race->levelLabel->getParent());
        // The free gap between the two neighbours: a count ending at 150 and a time starting at
        // 400 leave 250 units.
        expectInside(race->levelLabel, {count.getMaxX(), bar.getMinY(), time.getMinX() - count.getMaxX(), bar.size.height},
                     language + " race top bar");
        for (Label* label : {race->bannerLevelLabel, race->bannerTargetLabel, race->bannerTimeLabel})
            expectInside(label, worldRect(race->banner), language + " race banner");
    }
};

TEST_P(BoxedTexts, StayInsideTheirBoxesInEveryLanguage) {
    for (int language = 0; language < LocalizedString::kLanguageCount; ++language) {
        if (!LocalizedString::isSupport(language)) continue;
        // The language is switched before any screen is created, so each screen is built with the
        // texts of this table.
        Sharer::shareApp()->shareLocalizedString()->changeLanguage(language);
        const std::string name = LocalizedString::languageText(language);
        checkSelection(0, name);
        checkSelection(1, name);
        checkSettings(name);
        checkResult(name);
        checkQuitDialog(name);
        checkRace(name);
        // Lets go of this language's screens before the next round builds its own.
        AutoreleasePool::instance().drain();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, BoxedTexts, ::testing::Values(Frame{540, 960}, Frame{1080, 1920}),
                         [](const auto& info) {
                             // Gives names such as 540x960; Google Test accepts only letters,
                             // digits and underscores here.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
