/*
 * Checks the tables that describe the game modes and the factory that turns a mode number into a
 * board. The catalogue tests read plain functions and tables and need no engine, while the
 * ModeFactory tests create boards through BaseGameLayer::create() inside the game fixture. What
 * ties them together is the mode number: it is the index into MODE_CATALOGUE, MODE_NAMES and
 * MODE_LOWER_IS_BETTER, and the board keeps it. A mode that is added or moved therefore has to
 * change in all of these tables alike.
 */
#include <gtest/gtest.h>

#include <climits>

#include "GameFixture.h"
#include "game/GameLayer.h"
#include "scene/Sprite.h"

using namespace eng;

// A key is "best", the mode's name and, where the mode has sub-modes, the label of the chosen one.
// Changing a name or a label thus changes the key, and bests saved under the old key are no longer
// found.
TEST(GameModeCatalogue, BestScoreKeys) {
    struct Case {
        GameMode mode;
        // An index into the mode's labels, as in 1 for "50" of kModeClassic. Modes without labels
        // ignore it: kModeRelay gives the same key for 3 and for -1.
        int subMode;
        std::string key;
    } cases[] = {
        // Players' stored bests live under these keys: every mode the tests play spells its key out here
        // once, and the tests find the key through bestScoreKey.
        {kModeClassic, 0, "bestClassic25"},
        {kModeClassic, 1, "bestClassic50"},
        {kModeAmazing, 0, "bestAmazing2 X 2"},
        {kModeAmazing, 8, "bestAmazing10 X 10"},
        {kModeTimed, 0, "bestTimed10\""},
        {kModeFlappy, 0, "bestFlappy"},
        {kModeFlappy, -1, "bestFlappy"},
        {kModeRelay, 3, "bestRelay"},
        {kModeRelay, -1, "bestRelay"},
        {kModeColorful, -1, "bestColorful"},
        {kModeFrozen, -1, "bestFrozen"},
        {kModeRunning, 0, "bestRunningNORMAL"},
        {kModeRunning, 1, "bestRunningFASTER"},
        {kModeJumping, 0, "bestJumpingSINGLE"},
        {kModeJumping, 1, "bestJumpingDOUBLE"},
        {kModeJumping, 2, "bestJumpingTRIPLE"},
        {kModeJumping, 3, "bestJumpingQUAD"},
        {kModeForce, -1, "bestForce"},
        {kModeSweep, 0, "bestSweepSAME"},
        {kModeSweep, 1, "bestSweepMIRROR"},
        {kModeMagicCube, -1, "bestMagicCube"},
        {kModeSwing, 0, "bestSwingNOVICE"},
        {kModeSwing, 1, "bestSwingMASTER"},
        {kModeArcade, 0, "bestArcadeNORMAL"},
        {kModeArcade, 1, "bestArcadeFASTER"},
        {kModeSpeed, -1, "bestSpeed"},
        {kModeLightning, -1, "bestLightning"},
        {kModeReverse, -1, "bestReverse"},
        {kModeHeartBeat, -1, "bestHeartBeat"},
        {kModeHeartBeat, 0, "bestHeartBeat"},
        {kModeDouble, 0, "bestDoubleCLASSIC"},
        {kModeDouble, 1, "bestDoubleTWINS"},
        {kModeTriple, -1, "bestTriple"},
        {kModeTriple, 0, "bestTriple"},
        {kModeTrueColor, 0, "bestTrueColorCERTAIN"},
        {kModeTrueColor, 1, "bestTrueColor2 COLOR"},
        {kModeTrueColor, 2, "bestTrueColorSWITCH"},
        {kModeTrueColor, 3, "bestTrueColor2 SWITCH"},
        {kModeCandle, -1, "bestCandle"},
        {kModeCatchMe, 0, "bestCatchMeSINGLE-2"},
        {kModeCatchMe, 1, "bestCatchMeDOUBLE-2"},
        {kModeShake, 0, "bestShakeSLIGHT"},
        {kModeShake, 1, "bestShakeSTRONG"},
        {kModeShake, 2, "bestShakeDOOM"},
        {kModeTurning, 0, "bestTurningNORMAL"},
        {kModeTurning, 1, "bestTurningFASTER"},
        {kModeTurning, 2, "bestTurningINFERNO"},
        {kModeSurprise, 0, "bestSurpriseNORMAL"},
        {kModeSurprise, 1, "bestSurpriseBOMB"},
        {kModeSide, -1, "bestSide"},
        {kModeSide, 0, "bestSide"},
        {kModeMoving, -1, "bestMoving"},
        {kModeMoving, 0, "bestMoving"},
        {kModeCrazy, 0, "bestCrazy"},
        {kModeStorm, 0, "bestStorm"},
        {kModeRace, 0, "bestRace"},
        {kModeUpDown, 1, "bestUpDownDISCO"},
        {kModeVS, 0, "bestVS"},
        {kModeSpeed, 0, "bestSpeed"},
        {kModeColorful, 0, "bestColorful"},
        {kModeFrozen, 0, "bestFrozen"},
        {kModeCandle, 0, "bestCandle"},
        {kModeMagicCube, 0, "bestMagicCube"},
    };
    // The mode and sub-mode are printed because many rows differ only in these two numbers.
    for (const Case& c : cases) EXPECT_EQ(bestScoreKey(c.mode, c.subMode), c.key) << c.mode << " " << c.subMode;
}

TEST(GameModeCatalogue, MissingBestDependsOnDirection) {
    // Where lower is better, a missing best has to be the largest int, so that any real score
    // beats it. Where higher is better, 0 does the same job.
    EXPECT_EQ(missingBestScore(kModeClassic), INT_MAX);
    EXPECT_EQ(missingBestScore(kModeFrozen), INT_MAX);
    EXPECT_EQ(missingBestScore(kModeColorful), INT_MAX);
    EXPECT_EQ(missingBestScore(kModeArcade), 0);
    // Goes through the whole table, so exactly the entries 0, 9 and 31 may be set. A mode inserted
    // before one of them shifts its index and fails here.
    for (int m = 0; m < kModeCount; ++m)
        EXPECT_EQ(MODE_LOWER_IS_BETTER[m], m == 0 || m == 9 || m == 31) << m;
}

// Adds nothing to the game fixture and only gives the factory tests their own suite name.
class ModeFactory : public test::GameFixture {};

TEST_F(ModeFactory, ReverseIsAnUpsideDownBoardWithMode18) {
    BaseGameLayer* layer = BaseGameLayer::create(kModeReverse, 1);
    // The factory returns the base class, while the tile node and the touchable tile are reached
    // through GameLayer.
    auto* board = dynamic_cast<GameLayer*>(layer);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(layer->mode, kModeReverse);
    // The first black tile sits in the upper half of the screen on a turned board.
    Vec2 world = board->tileNode->convertToWorldSpace(board->getTouchableTile(0)->getPosition());
    EXPECT_GT(world.y, board->getContentSize().height / 2);
}

TEST_F(ModeFactory, UnknownModeGivesAPlainBoard) {
    // The catalogue has 33 modes, so 40 lies past its end. The board still keeps the numbers it
    // was given instead of falling back to a known mode.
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
        // The row's position must equal its mode, because the tables are indexed by mode number.
        EXPECT_EQ(row.mode, m);
        // Looking the name up has to lead back to the same row, so two rows with one name would
        // fail here.
        EXPECT_EQ(modeNamed(row.name), m);
        EXPECT_STREQ(MODE_NAMES[m], row.name);
        // Has to stop the test on a bad page, because the next line uses the page as an index into
        // a two-element array.
        ASSERT_TRUE(row.page == 0 || row.page == 1) << row.name;
        ++onPage[row.page];
        // A menu needs at least two buttons; a mode without one gets the number of its labels.
        EXPECT_NE(row.subModes.size(), 1u) << row.name;
    }
    EXPECT_EQ(onPage[0], 24); // six rows of four
    // 24 and 9 make up all 33 modes, so a new mode changes one of these two counts.
    EXPECT_EQ(onPage[1], 9);
    EXPECT_EQ(modeNamed("classic"), -1) << "names are exact";
}

TEST_F(ModeFactory, EveryRowGetsItsOwnClass) {
    for (const ModeInfo& row : MODE_CATALOGUE) {
        // Names the row in every failure inside the loop.
        SCOPED_TRACE(row.name);
        BaseGameLayer* layer = BaseGameLayer::create(row.mode, 0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mode, row.mode);
        const std::string made = layer->getTypeName();
        // Compares the class of the object actually made, so a mode the factory does not handle
        // shows up as the wrong class even though its mode number is right.
        EXPECT_EQ(made, row.className);
    }
}
