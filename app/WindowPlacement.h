#pragma once

#include <vector>

namespace tolmi {

// Rectangles in logical pixels of the desktop: left and top inclusive.
struct PlaceRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PlaceRect&) const = default;
};

// How much the window manager's frame adds around the window's own area.
struct FrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct PlacePoint {
    int x = 0, y = 0;
    bool operator==(const PlacePoint&) const = default;
};

// Where a window goes whose outer frame is wanted at `frameTopLeft`, given the screens'
// usable areas, the window's own size and its frame's margins. A window whose title bar
// (the frame above the window's own area) lies wholly on one screen stays exactly where it
// was wanted, even if the rest of it runs off the screen; one whose title bar does not is
// out of reach of the mouse, and is brought whole onto the nearest screen (its top-left
// corner first when it is larger than that screen). Without screens nothing is moved.
PlacePoint PlaceOnScreens(const std::vector<PlaceRect>& screens, int clientWidth, int clientHeight,
                          const FrameMargins& margins, PlacePoint frameTopLeft);

}  // namespace tolmi
