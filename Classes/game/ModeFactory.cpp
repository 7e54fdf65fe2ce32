// The factory: the one place that knows every mode class. Adding a mode is one line in one of the two
// switches below (and its row in the catalogue, game/GameMode.cpp).
#include "Sound.h"
#include "base/Log.h"
#include "game/BaseGameLayer.h"
#include "game/GameAmazing.h"
#include "game/GameArcade.h"
#include "game/GameBomb.h"
#include "game/GameCandle.h"
#include "game/GameCatchMe.h"
#include "game/GameClassic.h"
#include "game/GameColorful.h"
#include "game/GameColors.h"
#include "game/GameDouble.h"
#include "game/GameFlappyBird.h"
#include "game/GameForce.h"
#include "game/GameFrozen.h"
#include "game/GameHeartbeat.h"
#include "game/GameJumping.h"
#include "game/GameLayer.h"
#include "game/GameLightning.h"
#include "game/GameMagicCube.h"
#include "game/GameMoving.h"
#include "game/GameRace.h"
#include "game/GameRelay.h"
#include "game/GameRunning.h"
#include "game/GameRush.h"
#include "game/GameShake.h"
#include "game/GameSide.h"
#include "game/GameStorm.h"
#include "game/GameSurprise.h"
#include "game/GameSweep.h"
#include "game/GameSwing.h"
#include "game/GameTriple.h"
#include "game/GameTurning.h"
#include "game/GameUpDown.h"
#include "game/GameVS.h"
#include "game/GameZen.h"

BaseGameLayer* BaseGameLayer::create(GameMode mode, int subMode) {
    BaseGameLayer* layer = nullptr;
    bool tiles = false; // a tile mode plays the song; the mini-games play random notes
    switch (mode) {
    // The action mini-games: their own creation functions build, initialise and autorelease them (null
    // when their init fails).
    case kModeFlappy: layer = GameFlappyBird::create(); break;
    case kModeRunning: layer = GameRunning::create(subMode); break;
    case kModeJumping: layer = GameJumping::create(subMode); break;
    case kModeForce: layer = GameForce::create(); break;
    case kModeSweep: layer = GameSweep::create(subMode); break;
    case kModeMagicCube: layer = GameMagicCube::create(); break;
    case kModeSwing: layer = GameSwing::create(subMode); break;
    case kModeVS: layer = GameVS::create(); break;
    default:
        layer = GameLayer::create(mode, subMode);
        tiles = true;
        break;
    }
    if (!layer) {
        eng::log("BaseGameLayer::create() - mode %d, sub-mode %d could not be built", static_cast<int>(mode), subMode);
        return nullptr;
    }
    layer->mode = mode;
    // Found and decoded now, not in the frame of a note's first tap (loaded ones are only looked up).
    if (tiles) {
        Sound::preloadSongEffects();
    } else {
        Sound::preloadEffects();
    }
    return layer;
}

// Builds a tile board in a fixed order: construct, init(), reload(), then reverse() for the
// reverse mode. It does not set `mode` itself; BaseGameLayer::create() does that on the result.
GameLayer* GameLayer::create(GameMode mode, int subMode) {
    GameLayer* layer = nullptr;
    switch (mode) {
    case kModeClassic: layer = new GameClassic(subMode); break;
    case kModeArcade: layer = new GameArcade(subMode); break;
    case kModeTimed: layer = new GameZen(subMode); break;
    case kModeSpeed: layer = new GameRush(); break;
    case kModeLightning: layer = new GameLightning(); break;
    // A constant argument, here and for the relay, reverse and colourful modes, means the caller's
    // `subMode` has no effect.
    case kModeFrozen: layer = new GameFrozen(0); break;
    case kModeAmazing: layer = new GameAmazing(subMode); break;
    case kModeRelay: layer = new GameRelay(1); break;
    // The same class and argument as kModeArcade with sub-mode 2; what sets the two apart is the
    // reverse() call at the end.
    case kModeReverse: layer = new GameArcade(2); break;
    case kModeHeartBeat: layer = new GameHeartbeat(); break;
    case kModeDouble: layer = new GameDouble(subMode); break;
    case kModeTriple: layer = new GameTriple(); break;
    case kModeTrueColor: layer = new GameColors(subMode); break;
    case kModeCandle: layer = new GameCandle(); break;
    case kModeCatchMe: layer = new GameCatchMe(subMode); break;
    case kModeColorful: layer = new GameColorful(1); break;
    case kModeCrazy: layer = new GameBomb(); break;
    case kModeStorm: layer = new GameStorm(); break;
    case kModeSurprise: layer = new GameSurprise(subMode); break;
    case kModeUpDown: layer = new GameUpDown(subMode); break;
    case kModeRace: layer = new GameRace(); break;
    case kModeShake: layer = new GameShake(subMode); break;
    case kModeTurning: layer = new GameTurning(subMode); break;
    case kModeSide: layer = new GameSide(); break;
    case kModeMoving: layer = new GameMoving(); break;
    // Values outside the catalogue: the plain board.
    default: layer = new GameLayer(subMode); break;
    }
    if (!layer->init()) {
        eng::log("GameLayer::create() - the board of mode %d did not initialise", static_cast<int>(mode));
        // The new board still holds its creation reference and is not autoreleased yet, so
        // release() is what frees it here.
        layer->release();
        return nullptr;
    }
    layer->reload();
    // From here the caller must add the layer to a parent or retain it before the autorelease pool
    // drains.
    layer->autorelease();
    // Tests the argument because `layer->mode` is not yet assigned here, and runs last so that it
    // acts on the board reload() has prepared.
    if (mode == kModeReverse) layer->reverse();
    return layer;
}
