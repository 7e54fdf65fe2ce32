/*
 * Tracks the live Application in one file-local pointer: construction stores the object there, and
 * destruction clears the pointer only if it still names that object.
 */
#include "platform/Application.h"

#include "base/Assert.h"

namespace eng {
namespace {
Application* g_instance = nullptr;
} // namespace

Application::Application() {
    (void)ENG_ASSERT(g_instance == nullptr, "Application::Application() - a second application object replaces the first");
    g_instance = this;
}

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

} // namespace eng
