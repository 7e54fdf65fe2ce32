/*
 * Carries one ad from request to screen. loadAd asks the service, onAdDataReturn checks the answer
 * and holds it in data_, loadImage fetches the picture, and onImageReturn has it decoded into
 * picture_, which makes the ad ready for show(). Outcomes go to the delegate, which may start the
 * next load inside the report, so the state must be settled before reporting. The last ad id and
 * the flag for remaining ads are shared by all interstitials of the process.
 */
#include "Helper/Share/VAdsInterstitial.h"

#include "Helper/Share/Helper.h"
#include "Helper/Share/NetWork/FileGetter.h"
#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/ObjectTools.h"
#include "Helper/Share/VAdsInterstitialDelegate.h"
#include "Helper/Share/VAdsInterstitialLayer.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "render/ImageProbe.h"
#include "render/TextureCache.h"
#include "storage/KeyValueStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace eng;

namespace {

std::string g_lastAdId;
bool g_moreAds = true;

std::string text(const rapidjson::Value& document, const char* key) {
    return ObjectTools::toCString(ObjectTools::member(document, key), "");
}

// Anything but an integer reads as 0, so an "expire" sent as text or with a fraction means no
// expiry.
int64_t integer64(const rapidjson::Value& document, const char* key) {
    const rapidjson::Value* value = ObjectTools::member(document, key);
    return value && value->IsInt64() ? value->GetInt64() : 0;
}

std::string lowerCase(std::string s) {
    // Taken as unsigned char because tolower is undefined for negative values other than EOF,
    // which bytes from 0x80 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9') || c == '_'; }

// The cached file and its store entry go together: a broken file left behind would be a cache hit every run.
void dropCachedPicture(FileGetter& files, const std::string& name) {
    // The name is about to become a path to delete, so one that is not a plain file name leaves
    // both the file and the store untouched.
    if (!FileGetter::isPlainFileName(name)) return;
    std::error_code error;
    // With the error code a failed removal does not throw, and the store entry is still deleted.
    std::filesystem::remove(files.getFullName(name), error);
    KeyValueStore::instance().deleteValueForKey(name);
    KeyValueStore::instance().flush();
}

// Checks the dimensions before the picture is handed to the decoder. A side of 4096 passes, 4097
// is refused.
bool hasDecodableSize(const std::string& path) {
    ImageDimensions size;
    if (!probeImageDimensions(path, size)) {
        log("VAdsInterstitial::onImageReturn() - not a PNG or JPEG picture: %s", path.c_str());
        return false;
    }
    if (size.width > VAdsInterstitial::kMaxPictureSide || size.height > VAdsInterstitial::kMaxPictureSide) {
        log("VAdsInterstitial::onImageReturn() - picture too large (%d x %d): %s", size.width, size.height,
            path.c_str());
        return false;
    }
    return true;
}

} // namespace

VAdsInterstitial* VAdsInterstitial::create(const std::string& unit, const std::string& language, Size size,
                                           const std::string& channel, VAdsInterstitialDelegate* delegate,
                                           const VAdsPeers& peers) {
    // The three peers are used later without null checks, so all of them must be set. The caller
    // gets the reference that `new` made and has to release it.
    auto* interstitial = new VAdsInterstitial();
    interstitial->delegate_ = delegate;
    interstitial->network_ = peers.network;
    interstitial->files_ = peers.files;
    interstitial->helper_ = peers.helper;
    interstitial->initParam(unit, language, size, channel);
    return interstitial;
}

VAdsInterstitial::~VAdsInterstitial() {
    // The overlay node keeps the layer, which may therefore outlive this object and must let go of
    // it.
    if (layer_) layer_->forgetInterstitial();
}

void VAdsInterstitial::initParam(const std::string& unit, const std::string& language, Size size,
                                 const std::string& channel) {
    parameters_["r"] = "api/vads";
    parameters_["pv"] = "1";
    parameters_["unit"] = unit;
    parameters_["lang"] = language;
    parameters_["channel"] = channel;
    // The cast drops any fraction and keeps the text whole: 320.5 is sent as "320", where a
    // floating value would print with six decimals.
    parameters_["w"] = std::to_string(static_cast<long long>(size.width));
    parameters_["h"] = std::to_string(static_cast<long long>(size.height));
}

const std::string& VAdsInterstitial::lastAdId() { return g_lastAdId; }
bool VAdsInterstitial::hasMoreAds() { return g_moreAds; }
void VAdsInterstitial::resetProcessStateForTests() {
    g_lastAdId.clear();
    g_moreAds = true;
}

void VAdsInterstitial::reportLoaded(bool success) {
    if (delegate_) delegate_->onInterstitialAdLoaded(this, success);
}

void VAdsInterstitial::loadAd(bool force) {
    // Once the service has no ads left, even a forced load fails at once, without a request.
    if (!g_moreAds) {
        reportLoaded(false);
        return;
    }
    if (!force && data_) {
        loadImage();
        return;
    }
    parameters_["lastId"] = g_lastAdId;
    log("param id = %s  staticLastId = %s", printable(parameters_["lastId"]).c_str(), printable(g_lastAdId).c_str());
    // A refused request (no service address, maintenance) never calls back: it is a failed load now, or the
    // scheduler would wait for its answer for ever.
    if (!network_->sendRequest(kVAdsRequestTag, parameters_, this, jsonSelector(&VAdsInterstitial::onAdDataReturn))) {
        log("VAdsInterstitial::loadAd() - request refused");
        reportLoaded(false);
    }
}

void VAdsInterstitial::onAdDataReturn(const VHttpExtraInfo*, rapidjson::Document& document) {
    const int error = ObjectTools::toInt(ObjectTools::member(document, "error"), -1);
    if (delegate_) delegate_->onInterstitialAdRequest(error == 0);
    if (error != 0) {
        reportLoaded(false);
        return;
    }
    // Stored before the checks, so the next request's "lastId" names this answer even if its ad is
    // dropped below.
    g_lastAdId = text(document, "id");
    bool show = true;
    if (g_lastAdId == "0") {
        show = false;
        // Apart from the reset for tests nothing sets this back, so it holds for the rest of the
        // process.
        g_moreAds = false;
    }
    // Held while it is checked, so that the installed report names this answer's ad.
    data_ = std::make_unique<VAdsInterstitialData>(readAd(document));
    // Counted for a dropped ad too, so that a picture still loading for the earlier ad is
    // recognised as stale.
    ++adGeneration_;
    if (show) show = isShowable(*data_, document);
    const int64_t expire = integer64(document, "expire");
    // Zero or a negative "expire" means no limit. With 1000 the ad is still accepted at 999.5 and
    // dropped at 1000.
    if (!show || (expire > 0 && Clock::now() >= static_cast<double>(expire))) {
        // Dropped before the report: the delegate may call loadAd(false) inside it, which would
        // reload this ad's picture instead of requesting another ad if data_ were still held.
        data_.reset();
        reportLoaded(false);
        return;
    }
    loadImage();
}

// Checks the form of names and addresses first, so that only a well-formed package name reaches
// the store and the helper. An empty appid, url or imageUrl passes here; a missing picture address
// fails later, in loadImage.
bool VAdsInterstitial::isShowable(const VAdsInterstitialData& ad, const rapidjson::Document& document) {
    const std::string game = text(document, "game");
    if (game.empty()) return false;
    // Package names become a store key, a Java call's argument and part of a store address.
    if (!isPackageName(game) || (!ad.appid.empty() && !isPackageName(ad.appid))) {
        log("VAdsInterstitial::onAdDataReturn() - ad %d dropped: not a package name", ad.id);
        return false;
    }
    if ((!ad.url.empty() && !isWebAddress(ad.url)) || (!ad.imageUrl.empty() && !isWebAddress(ad.imageUrl))) {
        log("VAdsInterstitial::onAdDataReturn() - ad %d dropped: not an http(s) address", ad.id);
        return false;
    }
    KeyValueStore& store = KeyValueStore::instance();
    const std::string installedKey = kVAdsInstalledKeyPrefix + game;
    if (helper_->checkInstalled(game)) {
        store.setBoolForKey(installedKey, true);
        store.flush();
        if (delegate_) delegate_->onInterstitialAdInstalled(this);
        return false;
    }
    // Reached only when the app is not installed now. If it was seen installed earlier, it is
    // still reported as installed, and the ad is shown only when the answer sets "recall".
    if (store.getBoolForKey(installedKey, false)) {
        if (delegate_) delegate_->onInterstitialAdInstalled(this);
        return ObjectTools::toBool(ObjectTools::member(document, "recall"), false);
    }
    return true;
}

VAdsInterstitialData VAdsInterstitial::readAd(const rapidjson::Value& answer) {
    VAdsInterstitialData ad;
    const rapidjson::Value* id = ObjectTools::member(answer, "id");
    ad.id = id && id->IsInt() ? id->GetInt() : 0;
    ad.url = text(answer, "url");
    ad.imageUrl = text(answer, "imageUrl");
    ad.appid = text(answer, "appid");
    return ad;
}

// The ".png" may stand anywhere in the address and in any case: id 7 with an address ending in
// "A.PNG?v=2" gives "vad7.png". Addresses of the same id and kind share one name.
std::string VAdsInterstitial::cacheFileName(int id, const std::string& imageUrl) {
    const bool png = lowerCase(imageUrl).find(".png") != std::string::npos;
    return "vad" + std::to_string(id) + (png ? ".png" : ".jpg");
}

bool VAdsInterstitial::isPackageName(const std::string& text) {
    if (text.empty() || text.size() > kMaxPackageNameLength) return false;
    size_t parts = 0;
    size_t start = 0;
    // The bound includes text.size() so that a trailing dot is caught: for "a." the second pass
    // has start and end both 2, an empty part, and fails. "a.b" ends with start at 4 and two
    // parts.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        if (end == start || !isIdentifierStart(text[start])) return false;
        for (size_t i = start + 1; i < end; ++i) {
            if (!isIdentifierPart(text[i])) return false;
        }
        ++parts;
        start = end + 1;
    }
    return parts >= 2;
}

bool VAdsInterstitial::isWebAddress(const std::string& text) {
    const std::string lower = lowerCase(text);
    size_t hostStart = 0;
    if (lower.rfind("https://", 0) == 0) {
        hostStart = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        hostStart = 7;
    } else {
        return false;
    }
    // Refuses an address with nothing between the scheme and its end, path, query or fragment.
    if (hostStart >= text.size() || text[hostStart] == '/' || text[hostStart] == '?' || text[hostStart] == '#') {
        return false;
    }
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes from 0x80 would be negative where char is signed and be refused
        // as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

void VAdsInterstitial::loadImage() {
    // One picture loads at a time. A call made meanwhile reports nothing itself; the running
    // load's callback reports, or starts again for the current ad.
    if (loadingPicture_) return;
    if (!data_ || data_->imageUrl.empty()) {
        reportLoaded(false);
        return;
    }
    // Set first: a cache hit calls back inside downloadImage.
    loadingPicture_ = true;
    pictureGeneration_ = adGeneration_;
    files_->downloadImage(data_->imageUrl, cacheFileName(data_->id, data_->imageUrl), this,
                          fileSelector(&VAdsInterstitial::onImageReturn), false);
}

void VAdsInterstitial::onImageReturn(const std::string& name, const std::string& path) {
    if (pictureGeneration_ != adGeneration_) {
        loadCurrentPicture();
        return;
    }
    if (path.empty() || !hasDecodableSize(path)) {
        // Cleared before pictureFailed reports, or a retry made inside the report would return at
        // once from loadImage and never be answered.
        loadingPicture_ = false;
        pictureFailed(name, path);
        return;
    }
    // A downloaded picture is decoded off the frame path and within a scan limit: a hostile JPEG of
    // thousands of scans must neither freeze the frames nor be shown.
    eng::RefPtr<VAdsInterstitial> self(this);
    Director::instance().getTextureCache().addImageAsync(
        path, {kMaxPictureScans}, [self, name, path](Texture* texture, const std::string& error) {
            // Checked again because a new answer can arrive during the decoding as well as during
            // the download. The outdated texture is taken out of the cache, as this ad will not be
            // shown.
            if (self->pictureGeneration_ != self->adGeneration_) {
                if (texture) Director::instance().getTextureCache().removeTextureForKey(texture->getPath());
                self->loadCurrentPicture();
                return;
            }
            self->loadingPicture_ = false;
            if (!texture) {
                log("VAdsInterstitial::onImageReturn() - cannot decode %s: %s", path.c_str(), error.c_str());
                self->pictureFailed(name, path);
                return;
            }
            // Set before the report, since the delegate may present inside it and asks isReady()
            // first.
            self->picture_ = texture;
            self->reportLoaded(true);
        });
}

void VAdsInterstitial::loadCurrentPicture() {
    // The flag still belongs to the outdated picture; left set, it would make loadImage return
    // without loading.
    loadingPicture_ = false;
    if (data_) loadImage(); // an answer without an ad has already reported its failed load
}

void VAdsInterstitial::pictureFailed(const std::string& name, const std::string& path) {
    picture_ = nullptr;
    // The broken file goes before the report, because a retry inside the report asks for the same
    // cache name and could be given that file again. An empty path leaves no file to drop.
    if (!path.empty()) dropCachedPicture(*files_, name);
    if (delegate_) delegate_->onInterstitialAdImageLoadFaild(this, name.c_str());
    reportLoaded(false);
}

bool VAdsInterstitial::show() {
    if (layer_ || !isReady()) return false;
    layer_ = VAdsInterstitialLayer::create(this, picture_.get());
    // Without a layer the picture is kept, so the ad stays ready for another try.
    if (!layer_) return false;
    layer_->show(true);
    if (delegate_) delegate_->onInterstitialAdShowed(this);
    return true;
}

// The store page wins when both targets are given. A click is reported only if there is something
// to open.
void VAdsInterstitial::openUrl() {
    if (!data_) return;
    Helper* helper = helper_.get();
    if (!data_->appid.empty()) {
        if (delegate_) delegate_->onInterstitialAdClicked(this);
        helper->openGameDetail(data_->appid);
    } else if (!data_->url.empty()) {
        if (delegate_) delegate_->onInterstitialAdClicked(this);
        helper->openUrl(data_->url);
    }
}

void VAdsInterstitial::layerRemoved(VAdsInterstitialLayer* layer) {
    // A late call from a layer that is no longer the current one must not drop the current
    // picture.
    if (layer != layer_) return;
    layer_ = nullptr;
    if (picture_) {
        // The path is the cache key and is read from the picture, so this comes before the
        // reference is let go. data_ stays, so the next unforced load fetches only the picture.
        Director::instance().getTextureCache().removeTextureForKey(picture_->getPath());
        picture_ = nullptr;
    }
}

// Unlike layerRemoved, this keeps the picture, so the ad remains ready.
void VAdsInterstitial::forgetLayer(VAdsInterstitialLayer* layer) {
    if (layer == layer_) layer_ = nullptr;
}
