#pragma once
// Surprise: the endless board where every few rows a whole row of surprise blocks comes down. Opening one
// block adds a bonus of 2, 5, 10 or 20 points and leaves the rest of its row inert; a row may also pass
// unopened. In BOMB one block of each such row hides a bomb that ends the game. The score is the points:
// tiles tapped plus bonuses.
#include <array>
#include <string>

#include "game/CoverPool.h"
#include "game/GameArcade.h"
#include "render/Texture.h"

namespace eng {
class ParticleSystem;
} // namespace eng

class GameSurprise : public GameArcade {
public:
    /// `subMode` 0 NORMAL, 1 BOMB.
    explicit GameSurprise(int subMode);
    /// The prize pictures are large and only this mode shows them: they leave the texture cache with it.
    ~GameSurprise() override;

    bool init() override;
    void reload() override;
    /// A new board is bare: the blocks of the last one go back to the pool.
    void reset() override;
    void newRow() override;
    /// A black tile scores a point; a block opens (a bonus, or the bomb that ends the game).
    void touch(eng::Sprite* tile) override;
    /// Only a missed black tile ends the game: surprise rows may pass untouched.
    void miss(eng::Sprite* tile) override;
    /// Black tiles, surprise blocks and the bomb among them.
    bool isTouchable(eng::Node* tile) override;
    void recycleTile(eng::Node* tile) override;
    /// Every end shows the points, whatever ended the run.
    void end(const eng::Color3B& colour) override;
    using GameArcade::end;
    /// Unlinks a block from its tile, hides it and its overlay and puts it first among the free blocks.
    virtual void recycleSurprise(eng::Node* cover);

    /// A closed block sized to one tile (the surprise picture over a prize), from the pool (or new), listed
    /// as active.
    eng::Sprite* getFreeSurprise();

    /// The bot's score is the points, as the label and the result show them.
    int autoplayScore() override { return points; }

    /// One kind of bonus: its points, its weight among the draws, the stem of its prize pictures ("sp5_"
    /// + picture number + ".png") and its popup.
    struct Bonus {
        int points;
        int weight;
        const char* prefix;
        const char* popup;
    };
    static constexpr std::array<Bonus, 4> kBonuses{{{2, 8, "sp2_", "addNum2.png"},
                                                    {5, 8, "sp5_", "addNum5.png"},
                                                    {10, 4, "sp10_", "addNum10.png"},
                                                    {20, 3, "sp20_", "addNum20.png"}}};
    static constexpr int kTotalWeight = [] {
        int sum = 0;
        for (const Bonus& b : kBonuses) sum += b.weight;
        return sum;
    }();
    /// What a draw in [0, kTotalWeight) gives: the bonus (its index in kBonuses) and its prize picture.
    struct BonusDraw {
        int bonus;
        int picture;
    };
    static BonusDraw bonusForDraw(int draw);
    /// Opens the block on `tile` with the bonus of `draw` (in [0, kTotalWeight); touch() draws it): its row
    /// goes inert, the points grow, the block shows its prize and the bonus pops up.
    void openSurprise(eng::Sprite* tile, int draw);

    static constexpr int kSubModeBomb = 1;

    int shortestInterval = 5;
    int longestInterval = 15;
    int rowsSinceSurprise = 0;
    int nextSurpriseInterval = 0;
    int points = 0;
    CoverPool surprises;
    eng::ParticleSystem* sparkle = nullptr; // null when its file is missing

protected:
    /// Surprise blocks and the bomb are hit at their own size; black tiles take the usual margins.
    bool widensTouchArea(const eng::Sprite& tile) override;
    /// The lowest tile worth a tap: never a bomb, nor a block whose row has gone below the screen (the
    /// scrolling aim then stays inside the block's own box).
    eng::Sprite* autoplayTarget() override;

private:
    void buildSurpriseRow();
    /// Shows (or makes) the surprise picture on `cover`, one tile in size whatever the cover's scale.
    void showOverlay(eng::Sprite* cover, uint8_t opacity);
    void showPoints();
    void popUpBonus(eng::Sprite* tile, int bonus);
    /// "sp5_3.png" for the draw that gives the fourth +5 picture.
    static std::string prizeName(int draw);

    eng::RefPtr<eng::Texture> closedPicture_;
    std::array<eng::RefPtr<eng::Texture>, kTotalWeight> prizePictures_; // by draw
    std::array<eng::RefPtr<eng::Texture>, kBonuses.size()> popupPictures_;
};
