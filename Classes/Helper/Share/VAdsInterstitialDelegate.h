#pragma once
// What an in-house interstitial reports while it loads, shows and is used. Every operation is empty by default.

class VAdsInterstitial;

class VAdsInterstitialDelegate {
public:
    virtual void onInterstitialAdLoaded(VAdsInterstitial*, bool) {}
    virtual void onInterstitialAdShowed(VAdsInterstitial*) {}
    virtual void onInterstitialAdInstalled(VAdsInterstitial*) {}
    virtual void onInterstitialAdWillDismiss(VAdsInterstitial*) {}
    virtual void onInterstitialAdClicked(VAdsInterstitial*) {}
    virtual void onInterstitialAdImageLoadFaild(VAdsInterstitial*, const char*) {}
    virtual void onInterstitialAdRequest(bool) {}

protected:
    ~VAdsInterstitialDelegate() = default;
};
