#pragma once
// The tile board: rows of tiles scroll down one row per correct tap; the base of every tile mode.
#include <optional>
#include <vector>

#include "game/BaseGameLayer.h"
#include "game/PopUpMarkers.h"
#include "game/TileRules.h"
#include "ui/ButtonDelegate.h"

namespace eng {
class Action;
class EventListenerTouchOneByOne;
class Event;
class Label;
class ProgressTimer;
class Sprite;
class Touch;
} // namespace eng

/// Carries nothing; only the parameter type of end(GameOverDef*).
struct GameOverDef {};

/// Tile colours by type: white, black, yellow, red, green, grey.
extern const eng::Color3B TILE_COLORS[6];
/// Colours of tileBlink().
extern const eng::Color3B BLINK_COLORS[6];

/// The direction a board's rows travel in, towards the edge at 0 that they leave by (board space).
enum class BoardAxis { Vertical, Horizontal };
/// The part of `point` along `axis`.
inline float along(eng::Vec2 point, BoardAxis axis) { return axis == BoardAxis::Vertical ? point.y : point.x; }
/// A step of `distance` along `axis`.
inline eng::Vec2 alongAxis(BoardAxis axis, float distance) {
    return axis == BoardAxis::Vertical ? eng::Vec2(0, distance) : eng::Vec2(distance, 0);
}

class GameLayer : public BaseGameLayer, public ButtonDelegate {
public:
    /// Builds the tile mode of `mode` (initialised, reloaded, auto-released); mode 18 is turned upside down.
    static GameLayer* create(GameMode mode, int subMode);

    explicit GameLayer(int subMode);
    ~GameLayer() override;
    bool init() override;
    void reload() override;

    // Virtual operations, in the order modes rely on.
    virtual void setScore(const char* text);
    virtual void reverse();
    virtual void reset();
    virtual void start();
    virtual void end();
    virtual void end(GameOverDef*);
    virtual void end(const eng::Color3B& colour);
    virtual void endWithFileName(const char* fileName, int score);
    virtual void endWithColor(const eng::Color3B& colour, int score);
    virtual void end(eng::Node* tile);
    virtual eng::Color3B getEndColor(eng::Node* tile);
    virtual void complete();
    virtual void newRow();
    virtual void touch(eng::Sprite* tile);
    virtual void push();
    virtual void miss(eng::Sprite* tile);
    virtual void back(eng::Sprite* tile);
    virtual void done();
    virtual void progress(float fraction);
    virtual void progress();
    virtual void popupStart();
    virtual void backToHome(eng::Ref* sender);
    virtual int getBlackTileIndex();
    virtual eng::Color3B getTileColor(int type) const;
    virtual eng::Sprite* getTouchableTile(int n);
    virtual eng::Sprite* getFreeTile();
    virtual void recycleTile(eng::Node* tile);
    virtual bool isTouchable(eng::Node* tile);
    virtual eng::Action* getTapAnimation();
    virtual void recycleTapAnimation(eng::Node* tile);
    virtual void tileBlink();
    virtual void moveBlackTile(int from, int to);
    virtual void tileMove(int row);
    virtual void errorAnimation(eng::Sprite* tile);
    virtual eng::Vec2 convert(eng::Vec2 point);

    /// The shared time text: "%.3f" under a minute, then "%02d:%05.2f", then "%02d:%02d:%05.2f".
    /// Returns a static buffer that the next call overwrites.
    static const char* timeToCStr(float seconds);

    // Touch handlers of the board's listener.
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);

    /// The bot's score: the tiles tapped.
    int autoplayScore() override { return score; }
    /// Taps the bot's target tile when autoplayPoint() says it is time.
    void autoplayStep(AutoplayInput& input) override;

    /// The direction the rows travel in; a board that scrolls sideways answers Horizontal. The tap box, the
    /// miss pull-back, new rows and the bots follow it.
    virtual BoardAxis travelAxis() const { return BoardAxis::Vertical; }
    /// A tile's size along `axis`.
    float tileExtent(BoardAxis axis) const;
    /// The bot's tap on `tile` at its rhythm: the tile's centre when a tap is due and the centre is on screen.
    std::optional<eng::Vec2> rhythmPoint(eng::Sprite& tile, const AutoplayInput& input);

    /// Keyboard lanes: one per column.
    int laneCount() override { return columns; }
    /// The centre of the `lane`-th tile as the player sees them (left first; top first on a board on its
    /// side) in the lowest row that still holds a touchable tile, white or not, as a finger on that tile
    /// would press; nothing once the run is over or the board is empty.
    std::optional<eng::Vec2> lanePoint(int lane) override;

    int columns = 4;
    int rows = 4;
    int tapActionTag = 9678;
    float pushDuration = 0.15f;
    long startTime = 0;
    bool started = false;
    bool gameOver = false;
    eng::Size tileSize;
    eng::Vec2 tileScale{1, 1};
    bool tapAnimationEnabled = false;
    int repeatLimit = 5;
    int repeatCount = 0;
    int lastBlackIndex = -1;
    int score = 0;
    int rowsGenerated = 0;
    int progressTarget = 1;
    int slackCount = 0;
    int slackLimit = 0;
    eng::Label* scoreLabel = nullptr;
    eng::Sprite* scoreBackground = nullptr;
    eng::Label* startLabel = nullptr;
    eng::ProgressTimer* progressBar = nullptr;
    eng::Node* boardNode = nullptr;  // the whole board, turned by reverse()
    eng::Node* scrollNode = nullptr; // moves the rows: a step, a scroll
    eng::Node* tileNode = nullptr;
    std::vector<eng::Sprite*> activeTiles; // oldest (lowest) row first, each row left to right
    std::vector<eng::Sprite*> freeTiles;
    std::vector<eng::RefPtr<eng::Action>> busyTapAnimations;
    std::vector<eng::RefPtr<eng::Action>> freeTapAnimations;
    std::vector<eng::Color3B> selectedColors;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;

protected:
    /// The tile the bot taps next: the lowest touchable one.
    virtual eng::Sprite* autoplayTarget();
    /// Where the bot taps `tile` this frame, if now: its centre, at the bot's rhythm, when on screen.
    virtual std::optional<eng::Vec2> autoplayPoint(eng::Sprite& tile, const AutoplayInput& input);
    /// Where a finger presses `tile` (world): its centre, or the edge of the screen for a tile half gone.
    eng::Vec2 pressablePoint(const eng::Sprite& tile);
    /// Where `tile` stands in the order of the keyboard's lanes on screen (smaller first).
    float screenLane(const eng::Sprite& tile) const;
    /// Ends the run on the result screen (once): pauses the board, marks the game over, raises the screen.
    void endOnResultScreen(const ResultBackground& background, int finalScore);
    /// Gives the passed tag to every tile up to the end of the row of the tile tapped last (push's first step).
    void markTappedRowsPassed();
    /// Index of the first tile of the lowest row that still holds a touchable tile, or -1.
    int activeRowStart();
    /// Whether row `row` (a run of `columns` tiles of activeTiles) still holds a touchable tile.
    bool rowHasTouchable(int row);
    /// The doubled-height and slack rules for one touchable tile: taps it (and answers true) when they accept.
    bool tryTouchableTile(eng::Sprite* tile, eng::Vec2 point);
    /// Whether tryTouchableTile() widens `tile`'s box for taps that land a little off it; a tile that answers
    /// false is tested at its own size (its misses still advance the slack count).
    virtual bool widensTouchArea(const eng::Sprite&) { return true; }
    /// The board's touch judge, from the lowest row that still holds a touchable tile: that row alone, or
    /// every row from it up when `wholeBoard` (a scrolling board takes a black tile higher up first). A
    /// touchable tile under the point is tapped (tryTouchableTile); else a white tile under it flashes and
    /// ends the run, with the error sound when `errorSound`. With nothing touchable left the board
    /// completes. Answers whether the touch was claimed.
    bool judgeTouch(eng::Touch* touch, bool wholeBoard, bool errorSound);
    /// A line across the travel axis at `at` along it: black at `blackIndex`, white elsewhere. A sideways
    /// board's lines stand upright; it is square, so a line of `columns` tiles spans its height too.
    void placeLine(float at, int blackIndex);
    /// Tints a wrongly tapped tile red, back and red again, twice.
    void flashWrongTile(eng::Sprite* tile);
    /// reset()'s first half: every tile back to the pool, the board at its origin, the start row built.
    void clearBoard();

    /// The markers that pop up over the board (a dropped tile's, a mode's bonus), kept for reuse.
    PopUpMarkers markers;

private:
    /// A scroll step (move down one row, then done()) that is not running, from the pool.
    eng::Action* getPushAction();
    void buildTilePool();
    void buildStartLabel();
    void buildScoreGroup();
    void buildProgressBar();
    void loadSelectedColors();
    /// A tile from the pool at place `index` of the line that stands at `at` along the travel axis.
    eng::Sprite* lineTile(int index, float at);
    eng::Sprite* newTileSprite();
    /// The end of a moved black tile's flight: colours the tile it landed on, if that is still in play.
    void colourMovedTile(eng::Sprite* tile, eng::Vec2 destination, eng::Color3B colour);
    /// A flight of moveBlackTile() that is not under way (its copy is out of the board), else a new one.
    size_t idleTileFlight();
    int randomColumnOtherThan(int column);

    std::vector<eng::RefPtr<eng::Action>> pushActions_;
    // A moved black tile's flight: a copy of the tile shrinks away, reappears on the tile it moved to and
    // hands that its colour. Moves come in bursts (a whole board at a shake), so copy and action are kept
    // and flown again; the copy is in the tile node only while its flight is under way.
    struct TileFlight {
        eng::RefPtr<eng::Sprite> copy;
        eng::RefPtr<eng::Action> flight;
        eng::RefPtr<eng::Sprite> target;
        eng::Vec2 destination;
    };
    std::vector<TileFlight> tileFlights_;
};
