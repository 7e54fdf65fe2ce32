#pragma once
// The facade that screens and modes call, through the hub, for the phone's platform services (ads,
// leaderboard, share, browser and store). For now it records what the game asks for in the log; the
// bridge to the Java side grows behind it.
#include <string>

#include "base/Ref.h"
#include "game/GameMode.h"

class Helper : public eng::Ref {
public:
    static Helper* create() { return eng::createAutoreleased<Helper>(); }
    bool init() { return true; }

    /// Shows or hides the banner (`fullScreen` false) or asks for a full-screen ad (`fullScreen` true).
    void showAd(bool show, bool fullScreen);
    /// Loads a full-screen ad ahead of time.
    void prepareAd(bool fullScreen);
    /// Submits a new best to the leaderboard.
    void submitScore(GameMode mode, int score);
    /// Opens the share sheet with a text and a picture file.
    void socialShareActivity(const std::string& text, const std::string& picturePath);
    /// Opens a web, store or mail address.
    void openUrl(const std::string& url);
    /// Opens the game's store page.
    void rateMe();
    /// Opens the same store page as rateMe.
    void openMoreGameUrl();

    Helper() = default;
};

/// The store listing of the game (a build setting).
inline constexpr const char* kStoreListingUrl = "market://details?id=com.varen.marovel";
