// A stand-in window manager for the tests that run the windows on a real X server (Xvfb).
//
//   frame_wm          (on the display named by $DISPLAY)
//
// Frames every window it is asked to map as a reparenting window manager does: a border of
// 1 px and a title bar of 20 px, added only once the window is mapped, told to the window
// through _NET_FRAME_EXTENTS. Where the frame goes follows the window's gravity (ICCCM):
// static gravity keeps the window's own area where the window asked for it, north-west
// gravity puts the frame's corner there. Prints "ready" on standard output once it manages
// the screen, and exits 1 when the display cannot be opened or another window manager runs.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// A window of 100 by 50 gets a frame of 102 by 71. kLeft and kTop are also the window's position
// inside its frame.
constexpr std::uint32_t kLeft = 1, kRight = 1, kTop = 20, kBottom = 1;
constexpr std::uint32_t kWinGravityFlag = 1u << 9;  // PWinGravity in WM_NORMAL_HINTS

// The gravity is read once, when the window is framed; a later change of its hints has no effect
// on how it is placed.
struct Managed {
    xcb_window_t frame;
    bool staticGravity;
};

xcb_connection_t* conn;
xcb_screen_t* screen;
// Keyed by the client's window, not by the frame. An entry lives from Manage to Unmanage, and its
// presence is what tells a framed window from others.
std::map<xcb_window_t, Managed> managed;
xcb_atom_t netFrameExtents, netSupported, netSupportingWmCheck, netActiveWindow,
    netRequestFrameExtents;

// Waits for the server's reply. The 0 asks the server to create the atom if the name is new, so
// XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

// The property's order is left, right, top, bottom. The values are constants, so they can be told
// to a window that has no frame yet.
void SetExtents(xcb_window_t w) {
    const std::uint32_t extents[4] = {kLeft, kRight, kTop, kBottom};
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, netFrameExtents, XCB_ATOM_CARDINAL, 32, 4,
                        extents);
}

// Reads the hints as 18 words of 32 bits: word 0 holds the flags, word 17 the gravity. The gravity
// counts only if its flag is set. Missing or shorter hints give false, which places the window as
// north-west gravity does.
bool StaticGravity(xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr);
    bool isStatic = false;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 18 * 4) {
        const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        isStatic = (hints[0] & kWinGravityFlag) && hints[17] == XCB_GRAVITY_STATIC;
    }
    std::free(r);
    return isStatic;
}

// The window's own area at (x, y) of the root, as ICCCM wants a moved client told.
void TellPosition(xcb_window_t w, int x, int y, int width, int height) {
    // Once framed, the window's real position is relative to the frame and stays at (1, 20), so
    // the server's own events cannot tell it where it is on the screen. This sent event does.
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = w;
    e.window = w;
    e.above_sibling = XCB_NONE;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    e.width = static_cast<std::uint16_t>(width);
    e.height = static_cast<std::uint16_t>(height);
    e.border_width = 0;
    e.override_redirect = 0;
    xcb_send_event(conn, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
}

// Where the frame goes for a window that asks for its area at (x, y).
void FrameCorner(bool staticGravity, int x, int y, int& fx, int& fy) {
    // For a request of (100, 100), static gravity puts the frame at (99, 80) and the window's area
    // at (100, 100). Otherwise the frame is at (100, 100) and the area at (101, 120).
    fx = staticGravity ? x - static_cast<int>(kLeft) : x;
    fy = staticGravity ? y - static_cast<int>(kTop) : y;
}

void Manage(xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr);
    // The window may be gone by the time its map request is handled.
    if (!g) return;
    const bool isStatic = StaticGravity(w);
    int fx, fy;
    FrameCorner(isStatic, g->x, g->y, fx, fy);
    const xcb_window_t frame = xcb_generate_id(conn);
    // The root's event mask covers only the root's direct children. Inside the frame the client is
    // no longer one, so the frame must select the same events for its configure requests, unmaps
    // and destruction to keep arriving. The values stand in the order of their mask bits.
    const std::uint32_t values[2] = {screen->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                              XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(
        conn, XCB_COPY_FROM_PARENT, frame, screen->root, static_cast<std::int16_t>(fx),
        static_cast<std::int16_t>(fy), static_cast<std::uint16_t>(g->width + kLeft + kRight),
        static_cast<std::uint16_t>(g->height + kTop + kBottom), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    SetExtents(w);
    // If this process ends, the server moves windows in the save set back to the root instead of
    // destroying them along with the frames.
    xcb_change_save_set(conn, XCB_SET_MODE_INSERT, w);
    xcb_reparent_window(conn, w, frame, kLeft, kTop);
    // The client is mapped inside the still unmapped frame, so both appear together. The focus
    // request has to follow both, since the server refuses focus to a window that is not viewable.
    xcb_map_window(conn, w);
    xcb_map_window(conn, frame);
    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    TellPosition(w, fx + static_cast<int>(kLeft), fy + static_cast<int>(kTop), g->width, g->height);
    managed[w] = {frame, isStatic};
    std::free(g);
}

// Answers a window's request to move or resize. An unframed window gets what it asked for; for a
// framed one the request is turned into a new place and size for the frame, with the client fitted
// inside.
void Configure(const xcb_configure_request_event_t* e) {
    auto it = managed.find(e->window);
    if (it == managed.end()) {
        // Not framed (yet): as asked.
        std::uint32_t values[7];
        // The server expects one value per set mask bit, lowest bit first and without gaps. If
        // only width and height are asked for, they go into values[0] and values[1].
        int n = 0;
        if (e->value_mask & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<std::uint32_t>(e->x);
        if (e->value_mask & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<std::uint32_t>(e->y);
        if (e->value_mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = e->width;
        if (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = e->height;
        if (e->value_mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = e->border_width;
        if (e->value_mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = e->sibling;
        if (e->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = e->stack_mode;
        xcb_configure_window(conn, e->window, e->value_mask, values);
        return;
    }
    const Managed& m = it->second;
    xcb_get_geometry_reply_t* fg =
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, m.frame), nullptr);
    xcb_get_geometry_reply_t* cg =
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, e->window), nullptr);
    if (!fg || !cg) {
        std::free(fg);
        std::free(cg);
        return;
    }
    // x and y are the client's area in root coordinates, starting from where it is now. They come
    // from the frame, as the client's own geometry is relative to it.
    int x = fg->x + static_cast<int>(kLeft);
    int y = fg->y + static_cast<int>(kTop);
    int width = cg->width;
    int height = cg->height;
    if (e->value_mask & XCB_CONFIG_WINDOW_X) x = e->x;
    if (e->value_mask & XCB_CONFIG_WINDOW_Y) y = e->y;
    if (e->value_mask & XCB_CONFIG_WINDOW_WIDTH) width = e->width;
    if (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT) height = e->height;
    int fx = fg->x, fy = fg->y;
    // Only an axis that was asked for moves the frame. With north-west gravity and a frame at y
    // 80, a request for x alone would otherwise take the current area's y, 100, as the new corner
    // and push the frame down by 20.
    if (e->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
        int gx, gy;
        FrameCorner(m.staticGravity, x, y, gx, gy);
        if (e->value_mask & XCB_CONFIG_WINDOW_X) fx = gx;
        if (e->value_mask & XCB_CONFIG_WINDOW_Y) fy = gy;
    }
    const std::uint32_t frameValues[4] = {static_cast<std::uint32_t>(fx),
                                          static_cast<std::uint32_t>(fy),
                                          static_cast<std::uint32_t>(width) + kLeft + kRight,
                                          static_cast<std::uint32_t>(height) + kTop + kBottom};
    xcb_configure_window(conn, m.frame,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         frameValues);
    // The client keeps its place in the frame and only its size changes. A request's border width
    // and stacking are not applied to a framed window.
    const std::uint32_t clientValues[4] = {kLeft, kTop, static_cast<std::uint32_t>(width),
                                           static_cast<std::uint32_t>(height)};
    xcb_configure_window(conn, e->window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         clientValues);
    // Sent even when just the frame moved, because the client's position in its parent is then
    // unchanged and the server has nothing to report to it.
    TellPosition(e->window, fx + static_cast<int>(kLeft), fy + static_cast<int>(kTop), width,
                 height);
    std::free(fg);
    std::free(cg);
}

// Takes the frame away from a window that was unmapped or destroyed. A window without an entry is
// ignored, which also covers the destroy events of the frames themselves.
void Unmanage(xcb_window_t w, bool destroyed) {
    auto it = managed.find(w);
    if (it == managed.end()) return;
    // A window that still exists must leave the frame first, since destroying the frame destroys
    // its children. It goes back to the root at the place its area had on the screen, or at (0, 0)
    // if the frame's geometry cannot be read.
    if (!destroyed) {
        xcb_get_geometry_reply_t* fg =
            xcb_get_geometry_reply(conn, xcb_get_geometry(conn, it->second.frame), nullptr);
        const int x = fg ? fg->x + static_cast<int>(kLeft) : 0;
        const int y = fg ? fg->y + static_cast<int>(kTop) : 0;
        std::free(fg);
        xcb_reparent_window(conn, w, screen->root, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y));
        xcb_change_save_set(conn, XCB_SET_MODE_DELETE, w);
    }
    xcb_destroy_window(conn, it->second.frame);
    managed.erase(it);
}

}  // namespace

int main() {
    int screenNumber = 0;
    conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "frame_wm: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // The number comes from $DISPLAY: ":0.1" gives 1, so one step reaches the second screen.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    screen = it.data;

    const std::uint32_t mask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The server lets only one client select substructure redirect on the root. The checked
    // request waits for the answer, so a running window manager shows up here as an error.
    xcb_generic_error_t* error = xcb_request_check(
        conn, xcb_change_window_attributes_checked(conn, screen->root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "frame_wm: another window manager is running\n");
        std::free(error);
        return 1;
    }
    netFrameExtents = Atom("_NET_FRAME_EXTENTS");
    netSupported = Atom("_NET_SUPPORTED");
    netSupportingWmCheck = Atom("_NET_SUPPORTING_WM_CHECK");
    netActiveWindow = Atom("_NET_ACTIVE_WINDOW");
    netRequestFrameExtents = Atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t supported[3] = {netFrameExtents, netActiveWindow, netRequestFrameExtents};
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, screen->root, netSupported, XCB_ATOM_ATOM, 32,
                        3, supported);
    // By the EWMH convention, this window and the root both carry the property, and both name this
    // window, which shows that a window manager is alive. It is never mapped.
    const xcb_window_t check = xcb_generate_id(conn);
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, check, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, check, netSupportingWmCheck, XCB_ATOM_WINDOW,
                        32, 1, &check);
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, screen->root, netSupportingWmCheck,
                        XCB_ATOM_WINDOW, 32, 1, &check);
    // The requests must be sent before "ready" is printed, and stdout flushed after it, as a pipe
    // would otherwise hold the line back from the waiting test.
    xcb_flush(conn);
    std::printf("ready\n");
    std::fflush(stdout);

    // The wait gives null when the connection breaks, such as when the X server ends, and the
    // program then exits with 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(conn)) {
        // The top bit marks events sent by a client rather than made by the server; client
        // messages carry it, so it is masked off.
        switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto* e = reinterpret_cast<xcb_map_request_event_t*>(event);
                // A window that already has a frame must not get a second one.
                if (managed.count(e->window) == 0) Manage(e->window);
                break;
            }
            case XCB_CONFIGURE_REQUEST:
                Configure(reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            case XCB_UNMAP_NOTIFY: {
                const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                // Only an unmap reported through the frame counts. One reported on the root, such
                // as the extra event a withdrawing client sends there, is ignored.
                if (managed.count(e->window) && e->event != screen->root)
                    Unmanage(e->window, false);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                Unmanage(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window, true);
                break;
            case XCB_CLIENT_MESSAGE: {
                const auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (e->type == netRequestFrameExtents) SetExtents(e->window);
                if (e->type == netActiveWindow)
                    xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, e->window,
                                        XCB_CURRENT_TIME);
                break;
            }
            default:
                break;
        }
        std::free(event);
        // Requests made while handling the event may still be in the buffer, and the next wait can
        // block for long.
        xcb_flush(conn);
    }
    return 0;
}
