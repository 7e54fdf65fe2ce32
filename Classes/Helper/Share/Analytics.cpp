/*
 * Forwards every analytics call to the back end that setBackend() installed last, held in one
 * process-wide pointer. Without a back end a call leaves one log line and is dropped; nothing is
 * queued for a back end installed later.
 */
#include "Helper/Share/Analytics.h"

#include "base/Log.h"

namespace analytics {
namespace {

Backend* g_backend = nullptr; // constant-initialised: a back end may install itself from a static initialiser

// Answers the pointer that the caller then tests and uses, so null means the call was already
// logged; `call` serves only that log line.
Backend* backend(const char* call) {
    if (!g_backend) eng::log("analytics::%s() - no analytics back end", call);
    return g_backend;
}

} // namespace

void setBackend(Backend* b) { g_backend = b; }

void start(const std::string& appKey, const std::string& channel) {
    if (Backend* b = backend("start")) b->start(appKey, channel);
}
void setLogEnabled(bool enabled) {
    if (Backend* b = backend("setLogEnabled")) b->setLogEnabled(enabled);
}
void pump() {
    if (Backend* b = backend("pump")) b->pump();
}
void applicationDidEnterBackground() {
    if (Backend* b = backend("applicationDidEnterBackground")) b->applicationDidEnterBackground();
}
void applicationWillEnterForeground() {
    if (Backend* b = backend("applicationWillEnterForeground")) b->applicationWillEnterForeground();
}
void end() {
    if (Backend* b = backend("end")) b->end();
}
void event(const std::string& name, const std::string& label) {
    if (Backend* b = backend("event")) b->event(name, label);
}

} // namespace analytics
