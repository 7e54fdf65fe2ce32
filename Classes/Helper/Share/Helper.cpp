#include "Helper/Share/Helper.h"

#include "base/Log.h"

void Helper::showAd(bool show, bool fullScreen) { eng::log("Helper::showAd(%d, %d)", show, fullScreen); }

void Helper::prepareAd(bool fullScreen) { eng::log("Helper::prepareAd(%d)", fullScreen); }

void Helper::submitScore(GameMode mode, int score) { eng::log("Helper::submitScore(%d, %d)", mode, score); }

void Helper::socialShareActivity(const std::string& text, const std::string& picturePath) {
    eng::log("Helper::socialShareActivity(%s, %s)", text.c_str(), picturePath.c_str());
}

void Helper::openUrl(const std::string& url) { eng::log("Helper::openUrl(%s)", url.c_str()); }

void Helper::rateMe() { openUrl(kStoreListingUrl); }

void Helper::openMoreGameUrl() { openUrl(kStoreListingUrl); }
