/*
 * Stores one target and callback pair for each kind of answer and runs the file or JSON pair on
 * request; setting a pair again replaces the earlier one.
 */
#include "Helper/Share/NetWork/VNet/VHttpExtraInfo.h"

using namespace eng;

VHttpExtraInfo* VHttpExtraInfo::create() { return createAutoreleased<VHttpExtraInfo>(); }

void VHttpExtraInfo::setFileCallback(Ref* target, VHttpFileSelector callback) {
    fileTarget_ = target;
    fileCallback_ = callback;
}

void VHttpExtraInfo::setJsonCallback(Ref* target, VHttpJsonSelector callback) {
    jsonTarget_ = target;
    jsonCallback_ = callback;
}

void VHttpExtraInfo::setErrorCallback(Ref* target, VHttpErrorSelector callback) {
    errorTarget_ = target;
    errorCallback_ = callback;
}

bool VHttpExtraInfo::callFileSelector(const std::string& path) const {
    // Both halves of the pair are needed; with either null nothing is called, and the caller
    // learns it from the false.
    if (!fileTarget_ || !fileCallback_) return false;
    (fileTarget_.get()->*fileCallback_)(tag_, path);
    return true;
}

bool VHttpExtraInfo::callJsonSelector(rapidjson::Document& document) const {
    if (!jsonTarget_ || !jsonCallback_) return false;
    (jsonTarget_.get()->*jsonCallback_)(this, document);
    return true;
}
