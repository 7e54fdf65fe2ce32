#pragma once
// The facade that screens and modes call, through the hub, for the phone's platform services: banner and
// full-screen ads, the games service and its leaderboard, share, browser and store. It applies the game's
// rules (a banner at most once every 10 s, only leaderboard index 0, the sign-in prompt), shows the quit
// and sign-in dialogs and receives the Java side's reports. Engine thread only.
#include <string>

#include "base/Ref.h"
#include "ui/PopupLayer.h"

class LocalizedString;
class UserData;

/// Share channels, passed through unchanged; 9 is the platform's share chooser.
using EShareType = int;
inline constexpr EShareType kShareTypeActivity = 9;

/// The tags the two dialogs are shown and found under.
inline constexpr int kQuitDialogTag = 113;
inline constexpr int kSignInDialogTag = 115;

class Helper : public eng::Ref, public PopupDelegate {
public:
    /// A helper working with `userData` (sign-in state) and `texts` (its dialogs), as the hub hands them.
    static Helper* create(UserData* userData, LocalizedString* texts);
    bool init() { return true; }

    Helper(UserData* userData, LocalizedString* texts);
    ~Helper() override;
    /// The quit dialog's "End Game" ends the program; the sign-in dialog's choice sets automatic sign-in.
    void popupLayerClickedButtonAtIndex(PopupLayer* layer, int index) override;
    virtual bool getIsBannerShow() const { return bannerShown_; }

    /// Full screen true: asks for a full-screen ad (passing `banner` on as its flag). Else shows the banner
    /// (dropped within 10 s of the last honoured show) or hides it.
    void showAd(bool banner, bool fullScreen);
    void prepareAd(bool fullScreen);
    /// Tells the Java side the ad unit ids; `unused` is ignored.
    void configerAds(int kind, int unused);
    /// Only index 0 has a leaderboard: any other index submits nothing.
    void submitScore(int index, int score);
    void showLeaderBoards();
    void gameCenterSignIn();
    void openUrl(const std::string& url);
    /// Both open the game's store listing.
    void rateMe();
    void openMoreGameUrl();
    /// The store page of another app.
    void openGameDetail(const std::string& packageName);
    bool checkInstalled(const std::string& packageName);
    void socialShare(EShareType type, const std::string& text, const std::string& imagePath);
    /// The platform's share chooser with a text and a picture file.
    void socialShareActivity(const std::string& text, const std::string& imagePath);
    /// The back key: opens the quit dialog, or closes it when it is open.
    void popupEndGame();
    void checkUpdate();
    void registerPush(bool enable, const char* text);
    std::string getDeviceId();
    bool isHighQualityDevice() const { return true; }
    /// Has no effect.
    void vibrator(int) {}

    // Reports of the Java side (through the natives).
    void onAdResultCallBack(bool fullScreen, int result);
    void signedInResultCallBack(bool success);
    void popupSignedInFailed(float);
    void onPushMessageReceived(int type, const char* message);

private:
    /// Shows a two-button dialog under `tag`, its texts looked up in the localisation table.
    void showDialog(int tag, const char* title, const char* message, const char* button1, const char* button2);

    eng::RefPtr<UserData> userData_;
    eng::RefPtr<LocalizedString> texts_;
    bool bannerShown_ = false;
    bool signInRequested_ = false;
};
