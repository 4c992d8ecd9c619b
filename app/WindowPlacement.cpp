#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tolmi {

namespace {

using Wide = std::int64_t;

bool Contains(const PlaceRect& outer, const PlaceRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           Wide{inner.left} + inner.width <= Wide{outer.left} + outer.width &&
           Wide{inner.top} + inner.height <= Wide{outer.top} + outer.height;
}

// How far apart two rectangles are along one axis, 0 when they overlap on it.
Wide Gap(Wide aStart, Wide aLength, Wide bStart, Wide bLength) {
    return std::max({bStart - (aStart + aLength), aStart - (bStart + bLength), Wide{0}});
}

Wide Overlap(Wide aStart, Wide aLength, Wide bStart, Wide bLength) {
    return std::max(Wide{0},
                    std::min(aStart + aLength, bStart + bLength) - std::max(aStart, bStart));
}

// Into [start, start + room), the near edge first when it does not fit.
int Clamp(Wide at, Wide length, Wide start, Wide room) {
    return static_cast<int>(std::max(start, std::min(at, start + room - length)));
}

}  // namespace

PlacePoint PlaceOnScreens(const std::vector<PlaceRect>& screens, int clientWidth, int clientHeight,
                          const FrameMargins& margins, PlacePoint frameTopLeft) {
    if (screens.empty()) return frameTopLeft;
    const PlaceRect frame{frameTopLeft.x, frameTopLeft.y,
                          margins.left + clientWidth + margins.right,
                          margins.top + clientHeight + margins.bottom};
    // A window without a frame (yet) is held by its top edge.
    const PlaceRect titleBar{frame.left, frame.top, frame.width, std::max(margins.top, 1)};
    for (const PlaceRect& screen : screens) {
        if (Contains(screen, titleBar)) return frameTopLeft;
    }

    // The nearest screen to the title bar; among those it touches, the one holding most of
    // the window.
    const PlaceRect* nearest = nullptr;
    Wide bestGap = std::numeric_limits<Wide>::max();
    Wide bestOverlap = -1;
    for (const PlaceRect& screen : screens) {
        const Wide dx = Gap(titleBar.left, titleBar.width, screen.left, screen.width);
        const Wide dy = Gap(titleBar.top, titleBar.height, screen.top, screen.height);
        const Wide gap = dx * dx + dy * dy;
        const Wide overlap = Overlap(frame.left, frame.width, screen.left, screen.width) *
                             Overlap(frame.top, frame.height, screen.top, screen.height);
        if (gap < bestGap || (gap == bestGap && overlap > bestOverlap)) {
            nearest = &screen;
            bestGap = gap;
            bestOverlap = overlap;
        }
    }
    return {Clamp(frame.left, frame.width, nearest->left, nearest->width),
            Clamp(frame.top, frame.height, nearest->top, nearest->height)};
}

}  // namespace tolmi
