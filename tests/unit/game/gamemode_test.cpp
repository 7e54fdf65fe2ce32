/*
 * Checks the mode table and the factory that builds a board from a mode. The catalogue tests read
 * only tables and free functions, so they run without an engine, while the ModeFactory ones create
 * real layers and take the game fixture. A mode's number doubles as its row index, which the loops
 * rely on.
 */
#include <gtest/gtest.h>

#include <climits>

#include "GameFixture.h"
#include "game/GameLayer.h"
#include "scene/Sprite.h"

using namespace eng;

TEST(GameModeCatalogue, BestScoreKeys) {
    struct Case {
        GameMode mode;
        int subMode;
        std::string key;
    } cases[] = {
        {kModeClassic, 0, "bestClassic25"},
        {kModeAmazing, 8, "bestAmazing10 X 10"},
        {kModeTimed, 0, "bestTimed10\""},
        {kModeFlappy, 0, "bestFlappy"},
        {kModeRelay, 3, "bestRelay"},
    };
    // A mode whose sub-mode has no label adds nothing after its name, as Relay shows with sub-mode
    // 3. Scores are stored under these strings, so a changed label would lose sight of saved
    // bests.
    for (const Case& c : cases) EXPECT_EQ(bestScoreKey(c.mode, c.subMode), c.key);
}

TEST(GameModeCatalogue, MissingBestDependsOnDirection) {
    EXPECT_EQ(missingBestScore(kModeClassic), INT_MAX);
    EXPECT_EQ(missingBestScore(kModeFrozen), INT_MAX);
    EXPECT_EQ(missingBestScore(kModeColorful), INT_MAX);
    EXPECT_EQ(missingBestScore(kModeArcade), 0);
    for (int m = 0; m < kModeCount; ++m)
        EXPECT_EQ(MODE_LOWER_IS_BETTER[m], m == 0 || m == 9 || m == 31) << m;
}

class ModeFactory : public test::GameFixture {};

TEST_F(ModeFactory, ReverseIsAnUpsideDownBoardWithMode18) {
    BaseGameLayer* layer = BaseGameLayer::create(kModeReverse, 1);
    auto* board = dynamic_cast<GameLayer*>(layer);
    ASSERT_NE(board, nullptr);
    // The layer keeps the requested mode although its class is the ordinary board.
    EXPECT_EQ(layer->mode, kModeReverse);
    // The first black tile sits in the upper half of the screen on a turned board.
    Vec2 world = board->tileNode->convertToWorldSpace(board->getTouchableTile(0)->getPosition());
    EXPECT_GT(world.y, board->getContentSize().height / 2);
}

TEST_F(ModeFactory, UnknownModeGivesAPlainBoard) {
    BaseGameLayer* layer = BaseGameLayer::create(static_cast<GameMode>(40), 3);
    ASSERT_NE(dynamic_cast<GameLayer*>(layer), nullptr);
    EXPECT_EQ(layer->mode, 40);
    EXPECT_EQ(layer->subMode, 3);
    EXPECT_EQ(layer->gameState, 1);
}

TEST(GameModeCatalogue, RowsAreInModeOrderAndPagesHoldTheirCells) {
    int onPage[2] = {0, 0};
    for (int m = 0; m < kModeCount; ++m) {
        const ModeInfo& row = MODE_CATALOGUE[m];
        EXPECT_EQ(row.mode, m);
        EXPECT_EQ(modeNamed(row.name), m);
        EXPECT_STREQ(MODE_NAMES[m], row.name);
        // This has to stop the test, because the page indexes onPage on the next line.
        ASSERT_TRUE(row.page == 0 || row.page == 1) << row.name;
        ++onPage[row.page];
        // A menu needs at least two buttons; a mode without one gets the number of its labels.
        EXPECT_NE(row.subModes.size(), 1u) << row.name;
    }
    EXPECT_EQ(onPage[0], 24); // six rows of four
    EXPECT_EQ(onPage[1], 9);
    EXPECT_EQ(modeNamed("classic"), -1) << "names are exact";
}

TEST_F(ModeFactory, EveryRowGetsItsOwnClass) {
    for (const ModeInfo& row : MODE_CATALOGUE) {
        SCOPED_TRACE(row.name);
        BaseGameLayer* layer = BaseGameLayer::create(row.mode, 0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mode, row.mode);
        // Held as a std::string so that the names are compared as text, not as pointers.
        const std::string made = layer->getTypeName();
        EXPECT_EQ(made, row.className);
    }
}
