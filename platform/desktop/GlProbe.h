#pragma once
// Whether the display's GL draws on the CPU (Mesa's llvmpipe or softpipe), found without loading a GL
// driver into this process: a GL renderer that is built and dropped leaves tens of MiB behind.
namespace marovel {

enum class GlKind { Cpu, Gpu, Unknown };

/// Asks a short-lived child process, which opens a hidden GL window and reads GL_RENDERER. Call before
/// SDL's video starts here (the child starts its own); Unknown when the child cannot tell or takes longer
/// than `timeoutSeconds`.
GlKind probeGl(double timeoutSeconds);

/// True when the current GL context draws on the CPU: such a GL renderer is several times slower than SDL's
/// own software renderer at a phone's frame size.
bool glRasterizesOnCpu();

} // namespace marovel
