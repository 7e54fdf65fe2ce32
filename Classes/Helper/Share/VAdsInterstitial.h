#pragma once
// One in-house interstitial: asks the game's service ("api/vads") for an ad, downloads its picture through the
// picture cache and shows it in a VAdsInterstitialLayer; every step is reported to its delegate. Ads for
// installed apps, expired ads and ads whose package names or addresses are not well-formed are not shown.
// Main thread only.
#include "Helper/Share/NetWork/VNet/VHttpExtraInfo.h"
#include "base/Ref.h"
#include "math/Geometry.h"

#include <map>
#include <memory>
#include <string>

class FileGetter;
class Helper;
class HttpNetwork;
class VAdsInterstitialDelegate;
class VAdsInterstitialLayer;

namespace eng {
class Texture;
}

/// The ad the service answered.
struct VAdsInterstitialData {
    int id = 0;
    std::string url;
    std::string imageUrl;
    std::string appid;
};

/// The services an interstitial works with, as the hub hands them (it owns them).
struct VAdsPeers {
    HttpNetwork* network = nullptr; // the ad request
    FileGetter* files = nullptr;    // the picture and its cache
    Helper* helper = nullptr;       // installed apps, store pages, browser
};

inline constexpr const char* kVAdsRequestTag = "getvads";
/// The store remembers under this prefix + package name that the advertised app was seen installed.
inline constexpr const char* kVAdsInstalledKeyPrefix = "in_";

class VAdsInterstitial : public eng::Ref {
public:
    /// Longer package names are refused (a store key and a JNI argument are made from them).
    static constexpr size_t kMaxPackageNameLength = 255;
    /// Pictures whose header claims more pixels on a side are not decoded.
    static constexpr int kMaxPictureSide = 4096;
    /// JPEGs with more scans are not shown (a normal progressive one has about ten).
    static constexpr int kMaxPictureScans = 100;

    /// A new interstitial (owned by the caller, not auto-released) with its request parameters prepared.
    static VAdsInterstitial* create(const std::string& unit, const std::string& language, eng::Size size,
                                    const std::string& channel, VAdsInterstitialDelegate* delegate,
                                    const VAdsPeers& peers);
    ~VAdsInterstitial() override;

    void initParam(const std::string& unit, const std::string& language, eng::Size size, const std::string& channel);
    /// Loads an ad; without `force`, an ad already held only has its picture loaded again.
    void loadAd(bool force);
    void onAdDataReturn(const VHttpExtraInfo* info, rapidjson::Document& document);
    void loadImage();
    /// The picture cache's answer: a picture file is decoded on a worker and the load reported a few
    /// frames later (isLoadingPicture() until then).
    void onImageReturn(const std::string& name, const std::string& path);
    bool isLoadingPicture() const { return loadingPicture_; }
    bool isReady() const { return picture_ != nullptr; }
    /// The held ad's id, 0 without an ad.
    int getInterstitialId() const { return data_ ? data_->id : 0; }
    /// Shows the ready ad in a layer on the overlay node; whether it did.
    bool show();
    /// Opens the held ad's store page ("appid") or else its web address ("url").
    void openUrl();

    /// The picture's cache file name: "vad" + id + ".png" or ".jpg" after the address.
    static std::string cacheFileName(int id, const std::string& imageUrl);
    /// The ad of a service answer: its integer "id" (0 otherwise) and its texts, unchecked.
    static VAdsInterstitialData readAd(const rapidjson::Value& answer);
    /// A Java package name: dot-separated identifiers of ASCII letters, digits and "_", at least two, each
    /// starting with a letter, at most kMaxPackageNameLength bytes.
    static bool isPackageName(const std::string& text);
    /// An absolute http or https address with a host and without spaces or control characters.
    static bool isWebAddress(const std::string& text);

    /// The layer's end: forgets it and drops the picture from the texture cache (the ad is no longer ready).
    void layerRemoved(VAdsInterstitialLayer* layer);
    /// A layer destroyed without its removal (the overlay torn down) is forgotten.
    void forgetLayer(VAdsInterstitialLayer* layer);
    void setDelegate(VAdsInterstitialDelegate* delegate) { delegate_ = delegate; }
    VAdsInterstitialDelegate* getDelegate() const { return delegate_; }
    const VAdsInterstitialData* getData() const { return data_.get(); }
    const std::map<std::string, std::string>& getParameters() const { return parameters_; }
    eng::Texture* getPicture() const { return picture_.get(); }
    VAdsInterstitialLayer* getLayer() const { return layer_; }

    /// Process-wide: the id of the last answer (sent back as "lastId") and whether the service has ads left.
    static const std::string& lastAdId();
    static bool hasMoreAds();
    static void resetProcessStateForTests();

    VAdsInterstitial() = default;

private:
    bool isShowable(const VAdsInterstitialData& ad, const rapidjson::Document& document);
    void reportLoaded(bool success);
    void loadCurrentPicture();
    void pictureFailed(const std::string& name, const std::string& path);

    std::unique_ptr<VAdsInterstitialData> data_;
    std::map<std::string, std::string> parameters_;
    eng::RefPtr<eng::Texture> picture_;
    bool loadingPicture_ = false;
    // Counts the ads answered, so that a picture still loading for an earlier answer is never paired with a
    // later one's link.
    unsigned adGeneration_ = 0;
    unsigned pictureGeneration_ = 0; // the answer the picture being loaded belongs to
    VAdsInterstitialDelegate* delegate_ = nullptr; // not owned
    // Held: a transfer in flight may keep the interstitial past the hub.
    eng::RefPtr<HttpNetwork> network_;
    eng::RefPtr<FileGetter> files_;
    eng::RefPtr<Helper> helper_;
    VAdsInterstitialLayer* layer_ = nullptr;       // not owned: the overlay node keeps it
};
