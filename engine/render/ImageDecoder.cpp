#include "render/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's header wants FILE and size_t declared first.
#include <jpeglib.h>

namespace eng {
namespace {

// What the error manager and the progress monitor share with the decode: libjpeg stops by calling
// error_exit, which must not return, so it jumps back to the decode's setjmp.
struct JpegGuard {
    jpeg_error_mgr error{};
    jpeg_progress_mgr progress{};
    jmp_buf exit{};
    int maxScans = 0;
    char reason[JMSG_LENGTH_MAX] = {};
};

JpegGuard& guardOf(j_common_ptr cinfo) { return *reinterpret_cast<JpegGuard*>(cinfo->client_data); }

[[noreturn]] void jpegFailed(j_common_ptr cinfo) {
    JpegGuard& guard = guardOf(cinfo);
    (*cinfo->err->format_message)(cinfo, guard.reason);
    std::longjmp(guard.exit, 1);
}

// Warnings on damaged data would go to stderr, once per bad spot: a hostile file can hold many.
void jpegMessage(j_common_ptr, int) {}

void jpegProgress(j_common_ptr cinfo) {
    JpegGuard& guard = guardOf(cinfo);
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scan <= guard.maxScans) return;
    std::snprintf(guard.reason, sizeof guard.reason, "more than %d scans", guard.maxScans);
    std::longjmp(guard.exit, 1);
}

bool isJpeg(std::FILE* file) {
    unsigned char magic[3] = {};
    const bool jpeg = std::fread(magic, 1, 3, file) == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
    std::rewind(file);
    return jpeg;
}

// Kept apart from anything with a destructor: longjmp skips them. The surface is created before the jump
// can come from a row read, so it is kept in a variable that survives the jump.
SDL_Surface* decodeJpeg(std::FILE* file, int maxScans, char* reason, size_t reasonSize) {
    jpeg_decompress_struct cinfo{};
    JpegGuard guard;
    guard.maxScans = maxScans;
    cinfo.err = jpeg_std_error(&guard.error);
    guard.error.error_exit = jpegFailed;
    guard.error.emit_message = jpegMessage;
    cinfo.client_data = &guard;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(guard.exit)) {
        jpeg_destroy_decompress(&cinfo);
        if (surface) SDL_FreeSurface(surface);
        std::snprintf(reason, reasonSize, "%s", guard.reason);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    guard.progress.progress_monitor = jpegProgress;
    cinfo.progress = &guard.progress;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        std::snprintf(guard.reason, sizeof guard.reason, "CMYK pictures are not shown");
        std::longjmp(guard.exit, 1);
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo); // a progressive file's scans are all read here, under the monitor
    surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(cinfo.output_width),
                                             static_cast<int>(cinfo.output_height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::snprintf(guard.reason, sizeof guard.reason, "no memory for %u x %u pixels", cinfo.output_width,
                      cinfo.output_height);
        std::longjmp(guard.exit, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = static_cast<JSAMPLE*>(surface->pixels) + cinfo.output_scanline * surface->pitch;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return surface;
}

} // namespace

void prepareImageDecoding() { IMG_Init(IMG_INIT_PNG); }

SDL_Surface* decodeImageFile(const std::string& path, const DecodeLimits& limits, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    if (!isJpeg(file)) {
        std::fclose(file);
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (!surface) error = IMG_GetError();
        return surface;
    }
    char reason[JMSG_LENGTH_MAX] = {};
    SDL_Surface* surface = decodeJpeg(file, limits.maxJpegScans, reason, sizeof reason);
    std::fclose(file);
    if (!surface) error = reason;
    return surface;
}

} // namespace eng
