#pragma once
// The facade that screens and modes call for the phone's platform services (ads, leaderboard, share).
// For now it records what the game asks for; the bridge to the Java side grows behind these calls.

class Helper {
public:
    /// Shows or hides the banner (`fullScreen` false) or asks for a full-screen ad (`fullScreen` true).
    static void showAd(bool show, bool fullScreen);
};
