// The bots of the several-target and forgiving tile modes: a long run at full pace without a fault, and
// `autoplay miss N` letting the run end on its result screen under the mode's best key.
#include <gtest/gtest.h>

#include <string>

#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameMode.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"

using namespace eng;

namespace {
struct BotCase {
    GameMode mode;
    int sub;
    int resultPerTile; // the result's score per tile tapped
    std::string key() const { return bestScoreKey(mode, sub); } // also the case's name in messages
};
const BotCase kBotCases[] = {
    {kModeDouble, 0, 1},    {kModeDouble, 1, 1},    {kModeTriple, 0, 1},    {kModeTrueColor, 0, 1},
    {kModeTrueColor, 1, 1}, {kModeTrueColor, 2, 1}, {kModeTrueColor, 3, 1}, {kModeHeartBeat, 0, 21},
    {kModeCandle, 0, 1},    {kModeCatchMe, 0, 1},   {kModeCatchMe, 1, 1},   {kModeCrazy, 0, 1},
    {kModeStorm, 0, 1},     {kModeMoving, 0, 1},    {kModeSide, 0, 1},
};
} // namespace

class TileModeBots : public test::TileModeFixture {};

TEST_F(TileModeBots, PlayAMinuteAtTheCeilingWithoutAFault) {
    for (const BotCase& c : kBotCases) {
        auto* b = make(c.mode, c.sub);
        b->acceleration *= 20; // at the ceiling within seconds
        AutoPlayer player;
        for (int i = 0; i < 60 * 60 && b->missedTiles.empty() && !b->gameOver; ++i) {
            player.step();
            step(1);
        }
        const bool switching = c.mode == kModeTrueColor && c.sub >= 2;
        if (switching && !b->missedTiles.empty()) {
            // A switch may make a target of a tile with a sliver left on the screen, gone in the next frame:
            // no player takes that one. Anything else is the bot's fault.
            const float y = b->convert(b->missedTiles[0]->getPosition()).y + 0.5f * b->tileSize.height;
            EXPECT_GT(y, -b->currentSpeed) << c.key() << ": a tile the bot had time for";
            continue;
        }
        EXPECT_FALSE(b->gameOver) << c.key();
        EXPECT_EQ(b->currentSpeed, b->maxSpeed) << c.key();
        EXPECT_TRUE(b->missedTiles.empty()) << c.key() << ": the bot let a tile pass";
        EXPECT_GT(b->score, 30) << c.key();
    }
}

TEST_F(TileModeBots, MissNEndsTheRunOnItsResultAndKeepsTheBest) {
    for (const BotCase& c : kBotCases) {
        auto* b = make(c.mode, c.sub);
        AutoPlayer::setMissAfter(5);
        AutoPlayer player;
        playWithBot(player, 60 * 90);
        SCOPED_TRACE(c.key());
        EXPECT_GE(b->score, 5); // fingers of one frame may pass the mark together
        expectOneResultKeeping(b->score * c.resultPerTile);
    }
}
