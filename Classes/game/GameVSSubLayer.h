#pragma once
// One player's board of the two-player match: three columns, three rows on show, a run of exactly 20 black
// tiles. A correct tap scrolls it one row; a white tap loses at once; the 20th black tile wins. The match
// (GameVS) turns it towards its player and decides the result from the first board to report.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "game/ResultOwner.h"
#include "math/Geometry.h"
#include "scene/Node.h"
#include "ui/ButtonDelegate.h"

namespace eng {
class Action;
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Event;
class Label;
class Sprite;
class Touch;
} // namespace eng

class GameVSSubLayer : public eng::Node, public ButtonDelegate, public ResultOwner {
public:
    /// Told when the board has won (true) or lost (false).
    using EndCallback = std::function<void(GameVSSubLayer*, bool won)>;
    /// Told when this board's panel asks to leave the match.
    using LeaveCallback = std::function<void()>;

    /// A board of `size` (board units: its width across the columns, its length along the rows), built
    /// and auto-released; null when its init fails.
    static GameVSSubLayer* create(eng::Size size);
    ~GameVSSubLayer() override;
    bool init() override;

    /// A fresh run: start row, two rows, "Start" on the first black tile; the board takes touches again.
    virtual void reload();
    /// Every tile back to the pool, the board at its origin, the start row and the first rows laid out.
    virtual void reset();
    /// The first correct tap: hides the "Start" label.
    virtual void start();
    /// Lost: the board stops and reports.
    virtual void end(const eng::Color3B& colour);
    virtual void end(eng::Node* tile);
    /// Won (once): reports and shows only the green finish.
    virtual void complete();
    virtual void newRow();
    virtual void touch(eng::Sprite* tile);
    /// Scrolls the board after a correct tap; towards the finish once all 20 rows are laid out.
    virtual void push();
    /// The row that has left the board goes back to the pool.
    virtual void done();
    virtual int getBlackTileIndex();
    virtual eng::Color3B getTileColor(int kind) const;
    virtual eng::Sprite* getTouchableTile(int n);
    virtual eng::Sprite* getFreeTile();
    virtual void recycleTile(eng::Node* tile);
    virtual bool isTouchable(eng::Node* tile);
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    /// "GameReload" from the other board's panel: this board drops its own panel and starts afresh.
    void gameReload(eng::EventCustom* event);

    /// The look of this board's result panel: blue "WIN!!" or red "LOSE!!".
    eng::Color3B resultColour(bool won) const;
    std::string resultText(bool won) const;
    /// The panel's buttons: again restarts this board (the other hears "GameReload"); leave is the match's.
    void again() override { reload(); }
    void leave() override;

    /// The world point of column `column`'s tile in the lowest row that still holds a black tile to tap;
    /// nothing once the run is over or while the board takes no touches.
    std::optional<eng::Vec2> columnPoint(int column);
    /// The column of that row's black tile, or -1.
    int touchableColumn();

    static constexpr int kResultTag = 10001;

    int columns = 3;
    int rows = 3;
    float moveDuration = 0.15f;
    bool started = false;
    bool ended = false;
    eng::Size tileSize;
    eng::Vec2 tileScale{1, 1};
    int blackRunLength = 5;
    int blackCounter = 0;
    int lastForcedColumn = -1;
    int tappedCount = 0;
    int rowCounter = 2;
    int nearMisses = 0;
    int nearMissAllowance = 0;
    int totalRows = 20;
    eng::Label* startLabel = nullptr;
    eng::Node* container = nullptr;
    eng::Node* mover = nullptr;
    eng::Node* tileNode = nullptr;
    std::vector<eng::Sprite*> activeTiles; // bottom row first, each row left column first
    std::vector<eng::Sprite*> freeTiles;
    std::vector<eng::Color3B> palette;
    eng::Sprite* finishArea = nullptr;
    EndCallback endCallback;
    LeaveCallback leaveCallback;

private:
    /// Index in activeTiles of the first tile of the lowest row holding a touchable tile, or -1.
    int currentRowStart();
    /// Lays a row at `y` (tile-node space) with its black tile in column `black`.
    void placeRow(float y, int black);
    eng::Sprite* newTileSprite();

    std::vector<eng::RefPtr<eng::Action>> scrollSteps_; // pooled steps of one row
    std::vector<eng::RefPtr<eng::Action>> finishSlides_;   // pooled steps of the finish stretch, one pool per kind
    std::vector<eng::RefPtr<eng::Action>> finishRecycles_;
    std::vector<eng::RefPtr<eng::Action>> finishLastSlides_; // the last tap's two rows, then complete()
    eng::Sprite* lastTouched_ = nullptr;
    eng::EventListenerTouchOneByOne* touchListener_ = nullptr;
    eng::EventListenerCustom* reloadListener_ = nullptr;
};
