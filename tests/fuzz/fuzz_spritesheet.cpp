// Sprite-sheet plists ship with the content and may be replaced by a download. Any text gives frames that
// all lie inside their texture, or none, without a fault.
#include <cstdlib>

#include "FuzzSupport.h"
#include "files/Plist.h"
#include "render/SpriteFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const eng::Value sheet = eng::plistFromString(fuzz::text(data, size));
    if (sheet.type() != eng::Value::Type::Map) return 0;
    const int format = eng::SpriteFrameCache::sheetFormat(sheet.asValueMap(), "fuzz.plist");
    if (format < 0) return 0;
    constexpr int kWide = 1024, kHigh = 1024; // room for the game's own sheet
    for (const auto& frame : eng::SpriteFrameCache::readSheetFrames(sheet.asValueMap(), format, kWide, kHigh, "fuzz.plist")) {
        const eng::Rect& r = frame.rect;
        const float w = frame.rotated ? r.size.height : r.size.width, h = frame.rotated ? r.size.width : r.size.height;
        if (!(r.origin.x >= 0 && r.origin.y >= 0 && w > 0 && h > 0 && r.origin.x + w <= kWide && r.origin.y + h <= kHigh)) {
            std::abort();
        }
    }
    return 0;
}
