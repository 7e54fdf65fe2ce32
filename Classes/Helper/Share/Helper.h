#pragma once
// The facade that screens and modes call for the phone's platform services (ads, leaderboard, share).
// For now it records what the game asks for in the log; the bridge to the Java side grows behind it.
#include <string>

#include "game/GameMode.h"

class Helper {
public:
    /// Shows or hides the banner (`fullScreen` false) or asks for a full-screen ad (`fullScreen` true).
    static void showAd(bool show, bool fullScreen);
    /// Loads a full-screen ad ahead of time.
    static void prepareAd(bool fullScreen);
    /// Submits a new best to the leaderboard.
    static void submitScore(GameMode mode, int score);
    /// Opens the share sheet with a text and a picture file.
    static void socialShareActivity(const std::string& text, const std::string& picturePath);
    /// Reports an analytics event.
    static void reportEvent(const std::string& name, const std::string& label);
};

/// The store listing of the game (a build setting).
inline constexpr const char* kStoreListingUrl = "market://details?id=com.varen.marovel";
