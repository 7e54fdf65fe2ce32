#pragma once
// The analytics kit, as the game sees it: start, logging switch, periodic pump, background and foreground
// notices, end and named events. The kit's back end is chosen at link time (the desktop appends to
// "analytics.log" in the writable folder); without one, every call only logs.
#include <string>

namespace analytics {

class Backend {
public:
    virtual ~Backend() = default;
    virtual void start(const std::string& appKey, const std::string& channel) = 0;
    virtual void setLogEnabled(bool enabled) = 0;
    virtual void pump() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void end() = 0;
    virtual void event(const std::string& name, const std::string& label) = 0;
};

/// Installs the platform's back end (not owned; it lives for the process). Null removes it.
void setBackend(Backend* backend);

void start(const std::string& appKey, const std::string& channel);
void setLogEnabled(bool enabled);
/// The kit's main-loop step (the hub calls it every 5 s once started).
void pump();
void applicationDidEnterBackground();
void applicationWillEnterForeground();
void end();
void event(const std::string& name, const std::string& label);

} // namespace analytics
