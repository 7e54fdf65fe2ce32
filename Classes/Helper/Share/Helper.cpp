#include "Helper/Share/Helper.h"

#include "base/Log.h"

void Helper::showAd(bool show, bool fullScreen) { eng::log("Helper::showAd(%d, %d)", show, fullScreen); }
