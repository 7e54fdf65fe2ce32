// Jumping's rules: the tracks per sub-mode, which track a touch is for, jumps and landings, blocks and
// their gaps, the score by time, the shared end.
#include <gtest/gtest.h>

#include <vector>

#include "MiniGameFixture.h"
#include "game/GameJumping.h"
#include "game/LineTrack.h"
#include "scene/Sprite.h"

using namespace eng;

class Jumping : public test::MiniGameFixture {
protected:
    GameJumping* make(int subMode) {
        game = start<GameJumping>(kModeJumping, subMode);
        return game;
    }
    /// Keeps every block of every track far to the right, so balls can jump without meeting one.
    void holdBlocksAway() {
        for (LineTrack* track : game->tracks)
            for (Sprite* block : track->blocks.active) block->setPositionX(1e6f);
    }
    float ballY(int track) const { return game->tracks[track]->ball->getPositionY(); }
    GameJumping* game = nullptr;
};

TEST_F(Jumping, TracksPerSubMode) {
    const float H = winSize().height; // 1365.33
    const float quad = (H - 200) / 4 * 0.95f;
    struct Case {
        int subMode;
        std::vector<float> trackY;
    } cases[] = {
        {GameJumping::kSingle, {H * 0.5f}},
        {GameJumping::kDouble, {200, 200 + (H - 200) / 2 * 0.95f}},
        {GameJumping::kQuad, {200, 200 + quad, 200 + 2 * quad, 200 + 3 * quad}}, // 276.77 apart
    };
    for (const Case& c : cases) {
        ASSERT_NE(make(c.subMode), nullptr);
        ASSERT_EQ(game->tracks.size(), c.trackY.size()) << "sub-mode " << c.subMode;
        for (size_t i = 0; i < c.trackY.size(); ++i)
            EXPECT_NEAR(game->tracks[i]->getPositionY(), c.trackY[i], 0.01f) << "sub-mode " << c.subMode;
        // Every ball rests on its ground; the first block waits between 1 and 1.4 window widths out.
        for (LineTrack* track : game->tracks) {
            EXPECT_FLOAT_EQ(track->ball->getBoundingBox().getMinY(), track->groundHeight * 0.5f);
            const float x = track->blocks.active.front()->getPositionX();
            EXPECT_GE(x, 768);
            EXPECT_LT(x, 768 * 1.4f);
        }
    }
}

TEST_F(Jumping, ATouchIsForTheTrackOfItsBand) {
    ASSERT_NE(make(GameJumping::kQuad), nullptr);
    const float lane = game->laneHeight; // 276.77 on this screen
    struct Case {
        float y;
        unsigned track;
    } cases[] = {
        {200, 0}, {200 + lane - 0.5f, 0}, {200 + lane, 1}, {200 + 2.5f * lane, 2}, {1300, 3},
        {150, 0},  // just below the lowest line: trunc(-0.2) is 0
        {-100, 3}, // a whole band below: counts as the highest
    };
    for (const Case& c : cases) EXPECT_EQ(game->trackIndexAt(c.y), std::optional<unsigned>(c.track)) << c.y;
    // SINGLE has no bands, and no index is computed (its lane height is 0).
    ASSERT_NE(make(GameJumping::kSingle), nullptr);
    EXPECT_EQ(game->laneHeight, 0);
    EXPECT_EQ(game->trackIndexAt(200), std::nullopt);
}

TEST_F(Jumping, SingleJumpsOnAnyTouchAnywhere) {
    for (float y : {200.0f, 10.0f, 682.0f, 1360.0f}) {
        ASSERT_NE(make(GameJumping::kSingle), nullptr);
        tap({384, 600}); // starts the game (and jumps)
        holdBlocksAway();
        step(40);        // landed again
        ASSERT_FALSE(game->tracks[0]->isJump());
        tap({700, y}, 1);
        EXPECT_TRUE(game->tracks[0]->isJump()) << "a touch at y " << y;
    }
}

TEST_F(Jumping, SimultaneousTouchesOnTwoTracksJumpBoth) {
    ASSERT_NE(make(GameJumping::kTriple), nullptr);
    tap({384, 1300}); // starts the game; the top track jumps
    holdBlocksAway();
    step(40);
    const float lane = game->laneHeight;
    downAtOnce({{100, 200 + 0.5f * lane}, {600, 200 + 1.5f * lane}});
    EXPECT_TRUE(game->tracks[0]->isJump());
    EXPECT_TRUE(game->tracks[1]->isJump());
    EXPECT_FALSE(game->tracks[2]->isJump());
    EXPECT_EQ(played("touch.m4a"), 2) << "one touch sound per event";
    // A second tap on a jumping track does nothing: the jump goes on from where it is.
    step(3);
    const float velocity = game->tracks[0]->verticalVelocity;
    tap({100, 200 + 0.5f * lane}, 3);
    EXPECT_FLOAT_EQ(game->tracks[0]->verticalVelocity, velocity);
}

TEST_F(Jumping, AJumpRisesFallsAndSnapsBackOntoTheGround) {
    ASSERT_NE(make(GameJumping::kSingle), nullptr);
    const float rest = ballY(0);
    tap({384, 600});
    holdBlocksAway();
    float apex = rest;
    int frames = 0;
    while (game->tracks[0]->isJump() && frames < 100) {
        holdBlocksAway();
        step();
        apex = std::max(apex, ballY(0));
        ++frames;
    }
    EXPECT_NEAR(apex - rest, 108, 2); // 13 + 12.17 + ... while the velocity lasts
    EXPECT_NEAR(frames, 33, 2);
    EXPECT_FLOAT_EQ(ballY(0), rest);
}

TEST_F(Jumping, TheScoreCountsHalfSecondsWhilePlaying) {
    ASSERT_NE(make(GameJumping::kDouble), nullptr);
    step(60);
    EXPECT_EQ(game->score, 0) << "nothing before the first touch";
    tap({384, 300});
    int firstPoint = 0;
    while (game->score == 0 && firstPoint < 60) {
        holdBlocksAway();
        step();
        ++firstPoint;
    }
    EXPECT_LE(firstPoint, 30);
    for (int i = 0; i < 60; ++i) {
        holdBlocksAway();
        step();
    }
    EXPECT_EQ(game->score, 3);
}

TEST_F(Jumping, TheFirstCollisionEndsEveryTrackOnce) {
    ASSERT_NE(make(GameJumping::kDouble), nullptr);
    tap({384, 1300}); // the top track jumps, the bottom one runs on the ground
    // Both tracks meet a block in the same frame: one end, one error sound, one result.
    for (LineTrack* track : game->tracks) {
        Sprite* block = track->blocks.active.front();
        block->setPositionX(track->ball->getPositionX() + 5);
        block->setPositionY(track->ball->getBoundingBox().getMinY() + 20);
    }
    step();
    EXPECT_TRUE(game->over);
    EXPECT_EQ(played("error.m4a"), 1);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(result()->getLocalZOrder(), 4);
    for (LineTrack* track : game->tracks) EXPECT_FALSE(track->running);
    // The tracks stand still; the ball's red flash still runs.
    const float x = game->tracks[1]->blocks.active.front()->getPositionX();
    step(10);
    EXPECT_FLOAT_EQ(game->tracks[1]->blocks.active.front()->getPositionX(), x);
    EXPECT_NE(game->tracks[0]->ball->getColor(), (Color3B{0, 255, 0}));
    // Retry: every track back to its start, balls green.
    result()->again(nullptr);
    EXPECT_FALSE(game->over);
    for (LineTrack* track : game->tracks) {
        EXPECT_EQ(track->ball->getColor(), (Color3B{0, 255, 0}));
        EXPECT_EQ(track->blocks.active.size(), 1u);
    }
}

TEST_F(Jumping, BlocksComeExactlyTheirGapApartWhateverTheFrameStep) {
    // A block is due once the newest is its drawn gap in from the right edge; it goes there, not at the
    // edge a part of a frame's motion later, so the course is the same at every refresh rate.
    for (const float dt : kFrameSteps) {
        ASSERT_NE(make(GameJumping::kQuad), nullptr);
        tap({384, 300});
        int made = 0;
        for (float time = 0; time < 10; time += dt) {
            for (LineTrack* track : game->tracks) track->ball->setPositionY(1e5f); // over every block
            std::vector<const Sprite*> newest;
            std::vector<float> gaps;
            for (LineTrack* track : game->tracks) { // the newest block and the gap drawn for the next
                newest.push_back(track->blocks.active.back());
                gaps.push_back(track->nextGap);
            }
            step(1, dt);
            for (size_t i = 0; i < game->tracks.size(); ++i) {
                const auto& blocks = game->tracks[i]->blocks.active;
                if (blocks.back() == newest[i]) continue;
                ++made;
                ASSERT_NEAR(blocks.back()->getPositionX() - blocks[blocks.size() - 2]->getPositionX(), gaps[i], 0.05f)
                    << "dt " << dt << ", track " << i;
            }
        }
        ASSERT_EQ(game->gameState, GameJumping::kPlaying) << "dt " << dt;
        EXPECT_GE(made, 4 * 4) << "dt " << dt;
    }
}
