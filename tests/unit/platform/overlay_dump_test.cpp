// The runner's dump shows what the overlay node holds: a popup with its tag and texts.
#include <string>

#include "GameFixture.h"
#include "SceneDump.h"
#include "scene/Scene.h"
#include "ui/PopupLayer.h"

namespace eng::test {
namespace {

class OverlayDumpTest : public GameFixture {};

TEST_F(OverlayDumpTest, APopupShowsInTheOverlayWithItsTagAndTexts) {
    Director& d = Director::instance();
    d.runWithScene(Scene::create());
    // The popup appears under the notification node, so that node has to be set before show() is
    // called.
    Node* overlay = Node::create();
    overlay->setContentSize(d.getWinSize());
    d.setNotificationNode(overlay);
    PopupLayer::create("Title", "A message", nullptr, "Yes", "No")->show(113);
    // Gives the popup 20 frames to appear before the dump is taken.
    runFrames(20);
    const std::string dump = marovel::sceneDumpJson();
    const size_t overlayAt = dump.find("\"overlay\": ");
    ASSERT_NE(overlayAt, std::string::npos);
    // Searching only from the overlay key onwards keeps a match in the scene part from passing the
    // test. The assertion above matters here, since substr would throw if the key was not found.
    const std::string overlayJson = dump.substr(overlayAt);
    EXPECT_NE(overlayJson.find("\"type\": \"PopupLayer\", \"tag\": 113"), std::string::npos) << overlayJson;
    for (const char* text : {"Title", "A message", "Yes", "No"})
        EXPECT_NE(overlayJson.find(std::string("\"text\": \"") + text + "\""), std::string::npos) << text;
}

} // namespace
} // namespace eng::test
