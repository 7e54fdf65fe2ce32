// Pictures from outside decode in bounded work: a JPEG past the scan limit is refused, a normal progressive
// one and a PNG decode, and the texture cache decodes on a worker while frames go on.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <thread>

#include "HeadlessFixture.h"
#include "JpegFiles.h"
#include "TempDir.h"
#include "base/Director.h"
#include "render/ImageDecoder.h"
#include "render/TextureCache.h"

namespace eng::test {
namespace {

class ImageDecoderTest : public HeadlessFixture {
protected:
    std::string write(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }
    /// Decodes with the limits and answers the surface's size, or the error.
    std::string decode(const std::string& path, int maxScans = 100) {
        std::string error;
        // The braces fill the decoder's limits, with the number of scans as the first.
        SDL_Surface* surface = decodeImageFile(path, {maxScans}, error);
        // Size and error share one string, so a table row can expect either.
        if (!surface) return "error: " + error;
        const std::string size = std::to_string(surface->w) + " x " + std::to_string(surface->h);
        SDL_FreeSurface(surface);
        return size;
    }
    testutil::TempDir dir_;
};

TEST_F(ImageDecoderTest, ScansPastTheLimitAreRefusedAndNormalPicturesDecode) {
    const std::string normal = progressiveJpeg(64, 48);
    ASSERT_GT(scanCount(normal), 5) << "a progressive file";
    // The last scan is repeated 150 times, which puts the file above the limit of 100 used below
    // but under the 1000 of the row that accepts it.
    const std::string bomb = withRepeatedLastScan(normal, 150);
    ASSERT_GT(scanCount(bomb), 150);

    SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SavePNG(png, dir_.file("p.png").c_str()), 0);
    SDL_FreeSurface(png);

    struct Case {
        const char* name;
        std::string path;
        int maxScans;
        std::string expected;
    };
    // The rows are built in order and before any decoding, so the file written for the scan bomb
    // exists when the row after it is decoded by path.
    const Case cases[] = {
        {"a normal progressive JPEG", write("n.jpg", normal), 100, "64 x 48"},
        {"a PNG", dir_.file("p.png"), 100, "30 x 20"},
        {"the scan bomb", write("b.jpg", bomb), 100, "error: more than 100 scans"},
        {"the same file under a higher limit: its scans are valid", dir_.path() + "/b.jpg", 1000, "64 x 48"},
        {"a JPEG cut in its header", write("c.jpg", normal.substr(0, 40)), 100, "error: "},
        {"not a picture", write("t.jpg", "<html>not found</html>"), 100, "error: "},
        {"no file", dir_.file("missing.jpg"), 100, "error: cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the beginning is compared: a bare "error: " accepts whatever message follows, while
        // the scan limit row also fixes its wording.
        EXPECT_EQ(decode(c.path, c.maxScans).substr(0, c.expected.size()), c.expected);
    }
}

TEST_F(ImageDecoderTest, AJpegDecodesToItsColours) {
    std::string error;
    SDL_Surface* surface = decodeImageFile(write("n.jpg", progressiveJpeg(64, 48)), {}, error);
    ASSERT_NE(surface, nullptr) << error;
    // The reads below rely on this format: four bytes per pixel, in the order red, green, blue,
    // alpha.
    ASSERT_EQ(surface->format->format, SDL_PIXELFORMAT_RGBA32);
    // The ramp: red grows to the right, green downwards, blue 128, opaque.
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + 24 * surface->pitch + 48 * 4;
    // The pixel is at column 48, row 24, so red should be near 48 * 255 / 64 = 191 and green near
    // 24 * 255 / 48 = 127. JPEG is lossy, hence the margin of 12.
    EXPECT_NEAR(p[0], 48 * 255 / 64, 12);
    EXPECT_NEAR(p[1], 24 * 255 / 48, 12);
    EXPECT_NEAR(p[2], 128, 12);
    EXPECT_EQ(p[3], 255);
    SDL_FreeSurface(surface);
}

TEST_F(ImageDecoderTest, TheCacheDecodesOnAWorkerAndHandsTheTextureOverOnAFrame) {
    TextureCache& cache = Director::instance().getTextureCache();
    const std::string good = write("n.jpg", progressiveJpeg(64, 48));
    const std::string bomb = write("b.jpg", withRepeatedLastScan(progressiveJpeg(64, 48), 150));
    std::vector<std::string> results;
    for (const std::string& path : {good, bomb}) {
        // The callback writes to a local vector by reference, so the test has to wait for both
        // decodes before it returns.
        cache.addImageAsync(path, {}, [&results](Texture* texture, const std::string& error) {
            results.push_back(texture ? std::to_string(texture->getPixelsWide()) : error);
        });
    }
    EXPECT_TRUE(results.empty()) << "nothing decodes on the caller's frame";
    EXPECT_EQ(cache.pendingDecodes(), 2u);
    // Bounds the wait, so a decode that never finishes fails the checks below instead of hanging
    // the run. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cache.pendingDecodes() > 0 && std::chrono::steady_clock::now() < deadline) {
        // Results are handed over while frames run, so waiting without running any would not bring
        // the count down; the short sleep leaves time to the worker.
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The two decodes may finish in either order. Sorted, "64" comes before the message, as digits
    // sort before letters.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"64", "more than 100 scans"}));
    ASSERT_NE(cache.getTextureForKey(good), nullptr) << "the good picture is cached";
    EXPECT_EQ(cache.getTextureForKey(bomb), nullptr);
    // The cache belongs to the Director rather than to this test, so the picture is taken out
    // again.
    cache.removeTextureForKey(good);
}

} // namespace
} // namespace eng::test
