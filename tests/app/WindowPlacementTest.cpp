/*
 * Checks where a window ends up when its saved position is put on the screens now present. Each
 * case hands PlaceOnScreens the screens, the client size, the frame margins and the wanted outer
 * top-left corner, and compares the corner it returns. A position stays if the whole title bar
 * lies on one screen; otherwise the window moves to the best screen and is pulled inside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowPlacement.h"

namespace tolmi {
namespace {

// A window of 328 x 232 px inside a frame of 1 px with a 20 px title bar: 330 x 253 outside.
constexpr int kClientWidth = 328;
constexpr int kClientHeight = 232;
// The side margins make 328 + 1 + 1 = 330 and the upper and lower ones 232 + 20 + 1 = 253.
constexpr FrameMargins kFrame{1, 20, 1, 1};
constexpr int kFrameWidth = 330;
constexpr int kFrameHeight = 253;

const PlaceRect kWide{0, 0, 1280, 1024};
// Two screens side by side, the right one smaller.
const PlaceRect kLeft{0, 0, 1024, 768};
// Covers x from 1024 to 1823 and y from 0 to 599, so the space below it belongs to no screen.
const PlaceRect kRight{1024, 0, 800, 600};

TEST(WindowPlacementTest, TitleBarOnAScreenStaysElseTheWindowComesWholeOntoTheNearest) {
    // Both points are outer corners, frame included. The margins default to kFrame, and the last
    // two cases pass empty ones.
    struct Case {
        std::string what;
        std::vector<PlaceRect> screens;
        PlacePoint wanted;
        PlacePoint placed;
        FrameMargins margins = kFrame;
    };
    // At y = 1004 the 20 title rows end at 1023 and the window stays; at 1005 they end at 1024, so
    // it moves up to 1024 - 253 = 771. A title bar from x = 900 has 124 px on the left screen and
    // 206 on the right, so the right one wins. From (1200, 700) the right screen is about 100 px
    // away and the left about 176; from (1030, 700) the left is only about 6 px away.
    const std::vector<Case> cases = {
        {"whole on the screen", {kWide}, {300, 300}, {300, 300}},
        {"at the very corner", {kWide}, {0, 0}, {0, 0}},
        {"touching the far corner",
         {kWide},
         {1280 - kFrameWidth, 1024 - kFrameHeight},
         {1280 - kFrameWidth, 1024 - kFrameHeight}},
        {"running off the bottom, title bar on the screen",
         {kWide},
         {300, 1024 - 20},
         {300, 1024 - 20}},
        {"title bar one pixel below the bottom",
         {kWide},
         {300, 1024 - 19},
         {300, 1024 - kFrameHeight}},
        {"only a corner on the screen (PosX=17700 PosY=14700)",
         {kWide},
         {1180, 980},
         {1280 - kFrameWidth, 1024 - kFrameHeight}},
        {"title bar one pixel past the right edge",
         {kWide},
         {1280 - kFrameWidth + 1, 300},
         {1280 - kFrameWidth, 300}},
        {"120 twips left of the screen", {kWide}, {-8, 100}, {0, 100}},
        {"above the screen", {kWide}, {100, -10}, {100, 0}},
        {"far beyond both edges", {kWide}, {2184, 2184}, {1280 - kFrameWidth, 1024 - kFrameHeight}},
        {"far before both edges", {kWide}, {-2184, -2184}, {0, 0}},
        {"saved at scale 1 on 2560 x 1440, restored at scale 2",
         {{0, 0, 1280, 720}},
         {2000, 1000},
         {1280 - kFrameWidth, 720 - kFrameHeight}},
        {"on the second screen", {kLeft, kRight}, {1100, 100}, {1100, 100}},
        {"running off the shorter screen's bottom", {kLeft, kRight}, {1100, 580}, {1100, 580}},
        {"title bar across both screens goes to the one holding most",
         {kLeft, kRight},
         {900, 100},
         {1024, 100}},
        {"title bar across both, mostly on the first",
         {kLeft, kRight},
         {800, 100},
         {1024 - kFrameWidth, 100}},
        {"below the shorter screen: nearer to it than to the first",
         {kLeft, kRight},
         {1200, 700},
         {1200, 600 - kFrameHeight}},
        {"below the shorter screen, near the first",
         {kLeft, kRight},
         {1030, 700},
         {1024 - kFrameWidth, 768 - kFrameHeight}},
        {"larger than the screen: top-left first", {{0, 0, 320, 240}}, {50, 50}, {0, 0}},
        {"no screen known", {}, {-5000, -5000}, {-5000, -5000}},
        // Without a frame the window is held by its top edge.
        {"no frame, top row on the screen", {kWide}, {300, 1023}, {300, 1023}, {}},
        {"no frame, above the screen", {kWide}, {300, -1}, {300, 0}, {}},
    };
    for (const Case& c : cases) {
        const PlacePoint got =
            PlaceOnScreens(c.screens, kClientWidth, kClientHeight, c.margins, c.wanted);
        EXPECT_EQ(got.x, c.placed.x) << c.what;
        EXPECT_EQ(got.y, c.placed.y) << c.what;
    }
}

}  // namespace
}  // namespace tolmi
