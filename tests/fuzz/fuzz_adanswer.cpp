// The in-house ad service's answer names a package, addresses and an id that becomes a file name. Any
// answer is read without a fault, and the cached picture's name is always a plain file name.
#include <cstdlib>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "Helper/Share/NetWork/FileGetter.h"
#include "Helper/Share/ObjectTools.h"
#include "Helper/Share/VAdsInterstitial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document answer;
    if (!ObjectTools::parseDocument(answer, fuzz::text(data, size))) return 0;
    const VAdsInterstitialData ad = VAdsInterstitial::readAd(answer);
    (void)VAdsInterstitial::isPackageName(ad.appid);
    (void)VAdsInterstitial::isPackageName(ObjectTools::toCString(ObjectTools::member(answer, "game"), ""));
    (void)VAdsInterstitial::isWebAddress(ad.url);
    (void)VAdsInterstitial::isWebAddress(ad.imageUrl);
    if (!FileGetter::isPlainFileName(VAdsInterstitial::cacheFileName(ad.id, ad.imageUrl))) std::abort();
    return 0;
}
