#pragma once
// The caller's bookkeeping attached to a request (the requests' queues fill and read it) and the member-
// function callbacks it keeps. Main thread only.
#include "base/Ref.h"

#include <rapidjson/document.h>

#include <string>

class VHttpExtraInfo;

/// Member-function callbacks of an engine object (cast a derived class's member with the helpers below).
using VHttpFileSelector = void (eng::Ref::*)(const std::string& tag, const std::string& path);
using VHttpJsonSelector = void (eng::Ref::*)(const VHttpExtraInfo* info, rapidjson::Document& document);
using VHttpErrorSelector = void (eng::Ref::*)(const std::string& tag, rapidjson::Document& document);

template <class T>
VHttpFileSelector fileSelector(void (T::*method)(const std::string&, const std::string&)) {
    return static_cast<VHttpFileSelector>(method);
}
template <class T>
VHttpJsonSelector jsonSelector(void (T::*method)(const VHttpExtraInfo*, rapidjson::Document&)) {
    return static_cast<VHttpJsonSelector>(method);
}
template <class T>
VHttpErrorSelector errorSelector(void (T::*method)(const std::string&, rapidjson::Document&)) {
    return static_cast<VHttpErrorSelector>(method);
}

/// The caller's bookkeeping attached to a request: who hears of the answer, the request's name, its time.
class VHttpExtraInfo : public eng::Ref {
public:
    static VHttpExtraInfo* create();
    bool init() { return true; }
    ~VHttpExtraInfo() override = default;

    virtual long getRequestTime() const { return requestTime_; }
    virtual void setRequestTime(long seconds) { requestTime_ = seconds; }
    virtual const std::string& getTag() const { return tag_; }
    virtual void setTag(const std::string& tag) { tag_ = tag; }

    void setFileCallback(eng::Ref* target, VHttpFileSelector callback);
    void setJsonCallback(eng::Ref* target, VHttpJsonSelector callback);
    void setErrorCallback(eng::Ref* target, VHttpErrorSelector callback);
    /// Calls the file callback with the tag and `path`; false when no file target is set.
    bool callFileSelector(const std::string& path) const;
    /// Calls the JSON callback; false when no JSON target is set.
    bool callJsonSelector(rapidjson::Document& document) const;

    VHttpExtraInfo() = default;

private:
    eng::RefPtr<eng::Ref> fileTarget_;
    VHttpFileSelector fileCallback_ = nullptr;
    eng::RefPtr<eng::Ref> jsonTarget_;
    VHttpJsonSelector jsonCallback_ = nullptr;
    eng::RefPtr<eng::Ref> errorTarget_;
    VHttpErrorSelector errorCallback_ = nullptr;
    std::string tag_;
    long requestTime_ = 0;
};
