/*
 * Learns in a forked child whether GL draws on the CPU. The child opens a hidden window with a GL
 * context, checks the renderer's name and hands back its finding as an exit code, which the parent
 * polls for until the time limit.
 */
#include "GlProbe.h"

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace marovel {
namespace {

enum ProbeExit { kGpu = 0, kCpu = 1, kNoGl = 2 };

[[noreturn]] void probeInChild() {
    // Stays so when SDL, the window or the context fails, which the parent reports as Unknown.
    int code = kNoGl;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (context) code = glRasterizesOnCpu() ? kCpu : kGpu;
    }
    _exit(code); // nothing of the parent's (atexit handlers, stdio buffers) runs twice
}

} // namespace

bool glRasterizesOnCpu() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return SDL_strstr(text, "llvmpipe") || SDL_strstr(text, "softpipe") || SDL_strstr(text, "Software Rasterizer");
}

GlKind probeGl(double timeoutSeconds) {
    const pid_t child = fork();
    if (child < 0) return GlKind::Unknown;
    if (child == 0) probeInChild();
    const timespec pause{0, 5'000'000};
    // Counts the 5 ms pauses rather than reading a clock: a timeout of 1 gives about 200 polls and
    // lasts slightly over a second.
    for (double waited = 0; waited < timeoutSeconds; waited += 0.005) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            // A child ended by a signal, as in a driver crash, has no exit code to read.
            if (!WIFEXITED(status)) return GlKind::Unknown;
            return WEXITSTATUS(status) == kCpu ? GlKind::Cpu : WEXITSTATUS(status) == kGpu ? GlKind::Gpu : GlKind::Unknown;
        }
        if (done < 0) return GlKind::Unknown;
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL); // a driver that hangs must not hold the game back
    // Collects the killed child, which would otherwise stay behind as a zombie.
    waitpid(child, nullptr, 0);
    return GlKind::Unknown;
}

} // namespace marovel
