// The game window and its plain drawing path over the platform layer's window.
#include "oslayer/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "oslayer/blitters/blit_select.h"
#include "romset/romload.h"
#include "oslayer/config.h"
#include "oslayer/dinput.h"
#include "core/driver.h"
#include "oslayer/osdepend.h"
#include "oslayer/platform/events.h"
#include "oslayer/platform/input_devices.h"
#include "oslayer/screen.h"
#include "oslayer/surface_output.h"
#include "oslayer/ticker.h"
#include "oslayer/video.h"

int debugger_focus;
int window_shown;
HostRect window_visible_rect;
int window_visible_width, window_visible_height;
double window_aspect = 4.0 / 3.0;
int window_swap_xy;
int window_aspect_bits;
int narrow_aspect;
HostRect saved_window_rect;
HostRect restore_window_rect;
PixelBitmap *last_presented_bitmap;
int pending_full_redraws;
s64 last_pump_ticks;
int palette_changed = 1;
int display_mode_width, display_mode_height, display_mode_bits;
double mode_pixel_shape = 1.0;

namespace {
// The drawing buffer, grown to what each frame needs (a 32-bit area at 3 x 3 may need more
// than any fixed size); it keeps the blocks of earlier frames for the dirty-grid copies.
std::vector<u8> dib_buffer;
int keyboard_leds;
int last_sized_width, last_sized_height;   // the window's size after the last sizing
// The window's rectangle as last placed or seen while the host did not hold it maximized: the
// rectangle that a maximize from the host starts from.
HostRect normal_rect;
bool normal_rect_known;
int dib_pitch, dib_yscale, dib_height;     // the layout of the buffer's last frame

bool rect_empty(const HostRect &r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
bool rect_equal(const HostRect &a, const HostRect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// The display device stretches the picture only while the surface output runs.
bool hardware_stretching() { return hwstretch && ddraw && directdraw_running(); }

void frame_size(int *fw, int *fh) {
    if (window)
        host_window_frame_size(1, fw, fh);
    else
        *fw = *fh = 0;
}

// The desktop work area, narrowed and centred to the resolution option's size plus the frame
// when that is smaller.
HostRect narrowed_work_area() {
    HostRect area;
    host_work_area(&area);
    int fw, fh;
    host_window_frame_size(1, &fw, &fh);
    if (resolution_width && resolution_width + fw < host_rect_width(area)) {
        const int w = resolution_width + fw;
        area.left += (host_rect_width(area) - w) / 2;
        area.right = area.left + w;
    }
    if (resolution_height && resolution_height + fh < host_rect_height(area)) {
        const int h = resolution_height + fh;
        area.top += (host_rect_height(area) - h) / 2;
        area.bottom = area.top + h;
    }
    return area;
}

HostRect centred_in(const HostRect &area, int w, int h) {
    const int left = area.left + (host_rect_width(area) - w) / 2;
    const int top = area.top + (host_rect_height(area) - h) / 2;
    return {left, top, left + w, top + h};
}

void paint_black() { host_window_present(nullptr, 0); }

// Places the window; in window mode that is its rectangle from now on.
void place_window(const HostRect &rect) {
    host_window_set_rect(rect);
    if (window) {
        normal_rect = rect;
        normal_rect_known = true;
    }
}
// The host moved or sized the window (the user dragged it, or a placement was carried out).
void note_normal_rect() {
    if (!window || host_window_maximized()) return;
    host_window_get_rect(&normal_rect);
    normal_rect_known = true;
}

// The program's maximize from the window's rectangle (see maximize_window).
void maximize_from(const HostRect &current);

u32 mask_of(int loss, int pos) { return (0xffu >> loss) << pos; }

// The full-screen switch, with or without starting the surface output again.
void switch_full_screen(bool surfaces);
}  // namespace

void window_reset_state() {
    debugger_focus = 0;
    window_shown = 0;
    window_visible_rect = {};
    window_visible_width = window_visible_height = 0;
    window_aspect = 4.0 / 3.0;
    window_swap_xy = window_aspect_bits = narrow_aspect = 0;
    saved_window_rect = restore_window_rect = {};
    last_presented_bitmap = nullptr;
    pending_full_redraws = 0;
    last_pump_ticks = 0;
    palette_changed = 1;
    display_mode_width = display_mode_height = display_mode_bits = 0;
    mode_pixel_shape = 1.0;
    dib_buffer.clear();
    dib_buffer.shrink_to_fit();
    dib_pitch = dib_yscale = dib_height = 0;
    keyboard_leds = 0;
    normal_rect = {};
    normal_rect_known = false;
}

size_t window_buffer_size() { return dib_buffer.size(); }

int main_window_exists() { return host_window_exists(); }

int create_main_window() {
    char title[256];
    const char *description = Machine && Machine->driver ? Machine->driver->description : "";
    const char *name = Machine && Machine->driver ? Machine->driver->name : "";
    std::snprintf(title, sizeof title, "ZOVI: %s [%s]", description ? description : "", name ? name : "");
    if (host_window_create(title, HostRect{20, 20, 120, 120}, window ? 1 : 0) != 0) return 1;
    platform_set_main_window(host_window_id());
    platform_set_window_event_handler(main_window_proc);
    display_palette_entry_setter = set_palette_entry;
    window_visible_area_hook = window_set_visible_area;
    return 0;
}

int display_setup(int width, int height, int depth, int attributes, int orientation) {
    surface_screen_width = width;
    surface_screen_height = height;
    surface_screen_depth = depth;
    window_shown = 0;
    window_swap_xy = orientation & ORIENT_SWAP_XY ? 1 : 0;
    window_aspect_bits = attributes & VF_ASPECT_MASK;
    narrow_aspect = attributes & 0x080 ? 1 : 0;
    if (!host_window_exists()) return 1;

    int fw, fh;
    frame_size(&fw, &fh);
    place_window(HostRect{20, 20, 20 + width + 2 + fw, 20 + height + 2 + fh});
    present_current_frame(nullptr);

    // A grey ramp until the pens are pushed; entry 255 stays black.
    std::memset(display_colour_table, 0, sizeof display_colour_table);
    for (int i = 0; i < 255; i++) {
        display_colour_table[i][0] = display_colour_table[i][1] = display_colour_table[i][2] = static_cast<u8>(i);
        ddraw_palette_entries[i][0] = ddraw_palette_entries[i][1] = ddraw_palette_entries[i][2] = static_cast<u8>(i);
    }
    if (ddraw) directdraw_start();

    if (hardware_stretching()) {
        if (attributes >= 0x10000) {
            const double x = (attributes >> 24) & 0xff, y = (attributes >> 16) & 0xff;
            window_aspect = window_swap_xy ? y / x : x / y;
        } else if (narrow_aspect) {
            window_aspect = window_swap_xy ? 3.0 / 2.0 : 2.0 / 3.0;
        } else {
            window_aspect = window_swap_xy ? 3.0 / 4.0 : 4.0 / 3.0;
        }
    } else {
        window_aspect = static_cast<double>(width) / height;
        if (window_aspect_bits == 0x40) window_aspect *= 2.0;
        if (window_aspect_bits == 0x20) window_aspect *= 0.5;
    }
    return 0;
}

void update_cursor_visibility() {
    host_window_show_cursor(!window || dinput_mouse_captured() ? 0 : 1);
}

void window_set_visible_area(int min_x, int max_x, int min_y, int max_y) {
    window_visible_rect = {min_x, min_y, max_x + 1, max_y + 1};
    window_visible_width = max_x + 1 - min_x;
    window_visible_height = max_y + 1 - min_y;
    if (!hardware_stretching()) {
        window_aspect = static_cast<double>(window_visible_width) / window_visible_height;
        if (window_aspect_bits == 0x40) window_aspect *= 2.0;
        if (window_aspect_bits == 0x20) window_aspect *= 0.5;
    }
    {
        // The smallest size the user may drag the window to.
        int fw, fh;
        frame_size(&fw, &fh);
        host_window_set_min_size(window_visible_width + 2 + fw, window_visible_height + 2 + fh);
    }
    fit_window_to_display();
    if (window_shown) return;

    if (window) {
        const HostRect area = narrowed_work_area();
        HostRect current;
        host_window_get_rect(&current);
        restore_window_rect = centred_in(area, host_rect_width(current), host_rect_height(current));
        if (maximize)
            maximize_window();
        else
            place_window(restore_window_rect);
    }
    // Without running display surfaces full screen is a frameless window over the desktop;
    // with them the surface output has already taken the screen.
    if (!window && !directdraw_running()) {
        window = 1;
        switch_full_screen(false);   // a surface output that failed to start is not tried again
        saved_window_rect = {};
    }
    host_window_show(1);
    if (!debugger_focus) present_frame(nullptr, 1);
    update_cursor_visibility();
    dinput_set_released(0);
    window_shown = 1;
}

void constrain_window_rect(HostRect *rect, int edge) {
    double a = window_aspect;
    if (ddraw && hwstretch) a *= mode_pixel_shape;
    int fw, fh;
    frame_size(&fw, &fh);
    const int vw = window_visible_width, vh = window_visible_height;

    int min_w = vw + 2 + fw, min_h = static_cast<int>((vw + 2) / a) + fh;
    const int w2 = static_cast<int>((vh + 2) * a) + fw, h2 = vh + 2 + fh;
    if (min_w < w2 || min_h < h2) {
        min_w = w2;
        min_h = h2;
    }
    rect->right = std::max(rect->right, rect->left + min_w);
    rect->bottom = std::max(rect->bottom, rect->top + min_h);

    HostRect bounds;
    if (!window)
        bounds = {0, 0, display_mode_width, display_mode_height};
    else
        bounds = narrowed_work_area();
    rect->left = std::max(rect->left, bounds.left);
    rect->top = std::max(rect->top, bounds.top);
    rect->right = std::min(rect->right, bounds.right);
    rect->bottom = std::min(rect->bottom, bounds.bottom);
    if (!keepaspect) return;

    const int inner_w = host_rect_width(*rect) - fw, inner_h = host_rect_height(*rect) - fh;
    const int min_inner_w = min_w - fw, min_inner_h = min_h - fh;
    const int max_inner_w = host_rect_width(bounds) - fw, max_inner_h = host_rect_height(bounds) - fh;

    // Height-driven candidate.
    int hd_w = static_cast<int>(inner_h * a), hd_h = inner_h;
    if (hd_w < min_inner_w || hd_w > max_inner_w) {
        hd_w = hd_w < min_inner_w ? min_inner_w : max_inner_w;
        hd_h = static_cast<int>(hd_w / a);
    }
    // Width-driven candidate.
    int wd_h = static_cast<int>(inner_w / a), wd_w = inner_w;
    if (wd_h < min_inner_h || wd_h > max_inner_h) {
        wd_h = wd_h < min_inner_h ? min_inner_h : max_inner_h;
        wd_w = static_cast<int>(wd_h * a);
    }

    int w, h;
    switch (edge) {
    case 1:
    case 2:
        w = wd_w;
        h = wd_h;
        break;
    case 3:
    case 6:
        w = hd_w;
        h = hd_h;
        break;
    default:
        if (static_cast<s64>(wd_w) * wd_h <= static_cast<s64>(hd_w) * hd_h) {
            w = hd_w;
            h = hd_h;
        } else {
            w = wd_w;
            h = wd_h;
        }
        break;
    }
    w += fw;
    h += fh;
    switch (edge) {
    case 1:
    case 3:
    case 4:   // the bottom-right corner stays
        rect->left = rect->right - w;
        rect->top = rect->bottom - h;
        break;
    case 5:   // the bottom-left corner stays
        rect->right = rect->left + w;
        rect->top = rect->bottom - h;
        break;
    case 7:   // the top-right corner stays
        rect->left = rect->right - w;
        rect->bottom = rect->top + h;
        break;
    default:  // 2, 6, 8: the top-left corner stays
        rect->right = rect->left + w;
        rect->bottom = rect->top + h;
        break;
    }
}

void maximize_window() {
    HostRect current;
    host_window_get_rect(&current);
    maximize_from(current);
}

namespace {
void maximize_from(const HostRect &current) {
    const HostRect area = narrowed_work_area();
    HostRect target;
    if (host_rect_width(current) < host_rect_width(area) && host_rect_height(current) < host_rect_height(area)) {
        restore_window_rect = current;
        target = area;
        constrain_window_rect(&target, 8);
        if (!hardware_stretching() && window_visible_width > 0 && window_visible_height > 0) {
            int fw, fh;
            frame_size(&fw, &fh);
            int xs = (host_rect_width(target) - fw - 2) / window_visible_width;
            int ys = (host_rect_height(target) - fh - 2) / window_visible_height;
            xs = std::min(xs, 3);
            ys = std::min(ys, 3);
            if (xs > 1 && (window_aspect_bits & 0x40)) xs &= ~1;
            if (ys > 1 && (window_aspect_bits & 0x20)) ys &= ~1;
            xs = std::max(xs, 1);
            ys = std::max(ys, 1);
            target.right = target.left + window_visible_width * xs + 2 + fw;
            target.bottom = target.top + window_visible_height * ys + 2 + fh;
        }
        target = centred_in(area, host_rect_width(target), host_rect_height(target));
    } else {
        target = restore_window_rect;
    }
    place_window(target);
}
}  // namespace

void switch_window_full_screen() { switch_full_screen(ddraw != 0); }

namespace {
void switch_full_screen(bool surfaces) {
    // The desktop's mode stands for the screen unless the surface output, started again below,
    // sets a mode of its own.
    if (surfaces) directdraw_shutdown();
    host_desktop_mode(&display_mode_width, &display_mode_height, &display_mode_bits);
    host_window_show(0);
    window = !window;
    if (!window) {
        host_window_get_rect(&saved_window_rect);
        host_window_set_style(0);
        host_window_set_full_screen(1);
    }
    // A window with no rectangle of its own is maximized as a window start maximizes it: by the
    // rule of the surfaces that are about to run again, so after they have started (while they
    // are shut down the picture would seem not to stretch, and the window would snap to a whole
    // scale).
    bool maximize_after_start = false;
    if (window) {
        host_window_set_full_screen(0);
        host_window_set_style(1);
        if (rect_empty(saved_window_rect)) {
            place_window(HostRect{0, 0, window_visible_width + 2, window_visible_height + 2});
            if (surfaces)
                maximize_after_start = true;
            else
                maximize_window();
        } else {
            place_window(saved_window_rect);
        }
    }
    fit_window_to_display();
    host_window_show(1);
    if (surfaces) directdraw_start();
    if (maximize_after_start) maximize_window();
    fit_window_to_display();
    pending_full_redraws = std::max(pending_full_redraws, 1);
}
}  // namespace

void fit_window_to_display() {
    HostRect current, target;
    host_window_get_rect(&current);
    if (window) {
        target = current;
        constrain_window_rect(&target, 8);
    } else {
        target = {0, 0, display_mode_width, display_mode_height};
    }
    if (!rect_equal(current, target) && host_rect_width(target) > 0 && host_rect_height(target) > 0)
        place_window(target);
    update_cursor_visibility();
}

void window_scale_for(int area_width, int area_height, int *xs, int *ys) {
    int x = window_visible_width > 0 ? area_width / window_visible_width : 1;
    int y = window_visible_height > 0 ? area_height / window_visible_height : 1;
    x = std::min(x, 3);
    y = std::min(y, 3);
    if (window_aspect_bits & 0x20 && y > 1) y &= ~1;
    if (window_aspect_bits & 0x40 && x > 1) x &= ~1;
    *xs = std::max(x, 1);
    *ys = std::max(y, 1);
}

int present_frame(PixelBitmap *bitmap, int update_all) {
    if (!host_window_exists()) return 0;
    if (!bitmap) bitmap = last_presented_bitmap;
    if (!bitmap) {
        paint_black();
        return 0;
    }
    last_presented_bitmap = bitmap;
    // A minimized window, or one whose output reaches no screen (SDL's offscreen driver), is
    // not drawn: nobody could see the difference, and an unthrottled headless run goes faster.
    if (host_window_minimized() || !host_window_output_seen()) return 0;
    if (pending_full_redraws > 0) {
        pending_full_redraws--;
        update_all = 1;
    }
    if (ddraw && present_with_directdraw(bitmap, update_all)) return 1;
    return present_with_gdi(bitmap, update_all);
}

int present_with_gdi(PixelBitmap *bitmap, int update_all) {
    // An 8-bit screen is drawn into a 32-bit buffer through its colour table: a game that fills
    // all 256 pens leaves no index whose colour is black, and the scan-line gaps, which the
    // blitters write as zeros, must be black on the screen.
    const int d = bitmap->depth == 8 ? 32 : bitmap->depth == 15 ? 16 : bitmap->depth;
    const int vw = window_visible_width, vh = window_visible_height;
    int cw, ch;
    host_window_client_size(&cw, &ch);
    // The blitters copy whole 16-pixel blocks: an area narrower than that is not drawn yet.
    if (vw < 16 || vh < 1 || !bitmap->line) {
        paint_black();
        return 0;
    }
    int xs, ys;
    window_scale_for(cw, ch, &xs, &ys);
    const int pitch = ((xs * vw + 3) & ~3) * (d / 8);
    const size_t need = static_cast<size_t>(pitch) * vh * ys;
    if (dib_buffer.size() < need) {
        dib_buffer.assign(need, 0);
        update_all = 1;   // the earlier blocks are gone
    }
    // A new scale or area leaves nothing of the earlier frames where this one expects it.
    if (pitch != dib_pitch || ys != dib_yscale || vh != dib_height) update_all = 1;
    // An 8-bit screen's colours are taken at the blit: a changed colour table redraws it whole.
    if (bitmap->depth == 8 && palette_changed) {
        palette_changed = 0;
        update_all = 1;
    }
    dib_pitch = pitch;
    dib_yscale = ys;
    dib_height = vh;

    BlitRequest request{};
    request.dst_bits = dib_buffer.data();
    request.dst_pitch = pitch;
    request.dst_depth = d;
    request.dst_xscale = xs;
    request.dst_yscale = ys;
    if (scanlines && ys > 1) {
        request.dst_yscale = ys - 1;
        request.dst_scanlines = 1;
    }
    request.src_bits = bitmap->line[0];
    request.src_pitch = bitmap->height > 1 ? static_cast<int>(static_cast<u8 *>(bitmap->line[1]) -
                                                              static_cast<u8 *>(bitmap->line[0]))
                                           : 0;
    request.src_depth = bitmap->depth;
    request.src_lookup = choose_blit_lookup(request);
    request.src_xoffset = window_visible_rect.left;
    request.src_yoffset = window_visible_rect.top;
    request.src_width = vw;
    request.src_height = vh;
    request.dirty_map = dirty ? dirty_grid : nullptr;
    request.dirty_stride = DIRTY_GRID_STRIDE;
    run_blitter(request, update_all);

    // The buffer goes to the window 1:1, centred, black around it (the host draws each frame
    // whole, so the borders need no fill of their own).
    const int iw = vw * xs, ih = vh * ys;
    const int x = (cw - iw) / 2, y = (ch - ih) / 2;
    const ChannelShifts &s = channel_shifts;
    HostImage image{dib_buffer.data(), pitch, d, display_colour_table, 0, 0, 0, iw, ih, {x, y, x + iw, y + ih}};
    if (d == 16) {
        image.red_mask = mask_of(s.red_loss, s.red_pos16);
        image.green_mask = mask_of(s.green_loss, s.green_pos16);
        image.blue_mask = mask_of(s.blue_loss, s.blue_pos16);
    }
    host_window_present(&image, 1);
    return 1;
}

void set_palette_entry(int pen, u8 red, u8 green, u8 blue) {
    if (pen >= 0 && pen < 256) {
        display_colour_table[pen][0] = blue;
        display_colour_table[pen][1] = green;
        display_colour_table[pen][2] = red;
        ddraw_palette_entries[pen][0] = red;
        ddraw_palette_entries[pen][1] = green;
        ddraw_palette_entries[pen][2] = blue;
    }
    palette_changed = 1;
}

void main_window_proc(const PlatformEvent *event) {
    switch (event->kind) {
    case PLATFORM_EVENT_CLOSE:
    case PLATFORM_EVENT_QUIT:
        // The run ends through the normal shutdown, which saves NVRAM and the settings and
        // closes the window; nothing ends the program here.
        force_escape = 1;
        break;
    case PLATFORM_EVENT_EXPOSED:
    case PLATFORM_EVENT_SHOWN:
    case PLATFORM_EVENT_RESTORED:
        if (last_presented_bitmap && !host_window_minimized()) {
            if (pending_full_redraws > 0) pending_full_redraws--;
            if (!(ddraw && present_with_directdraw(last_presented_bitmap, 1)))
                present_with_gdi(last_presented_bitmap, 1);
        } else if (host_window_exists()) {
            paint_black();
        }
        break;
    case PLATFORM_EVENT_MOVED:
        note_normal_rect();
        break;
    case PLATFORM_EVENT_MAXIMIZED:
        // The host maximized the window (the window manager's maximize button): the host would
        // hold it at the whole work area, out of the aspect. It is taken out of the host's
        // maximize and maximized as the program maximizes, from the rectangle it had before: the
        // aspect rule's rectangle, or back to the rectangle before that when it already filled
        // the work area one way.
        if (window && window_shown && window_visible_width > 0 && host_window_maximized()) {
            HostRect before;
            host_window_get_rect(&before);
            if (normal_rect_known) before = normal_rect;
            host_window_unmaximize();
            maximize_from(before);
        }
        break;
    case PLATFORM_EVENT_RESIZED:
        // The host resized the client area (the user dragged the frame): with keepaspect and
        // Ctrl not held the size is brought back to the aspect, by the side that changed (the
        // host does not say which edge was dragged). The next frame is drawn in full.
        if (window && keepaspect && !key_state[0x1d] && !key_state[0x9d] && window_visible_width > 0) {
            HostRect r;
            host_window_get_rect(&r);
            const HostRect before = r;
            const bool wider = host_rect_width(r) != last_sized_width;
            const bool taller = host_rect_height(r) != last_sized_height;
            constrain_window_rect(&r, wider && taller ? 8 : (wider ? 2 : 6));
            if (!rect_equal(r, before)) host_window_set_rect(r);
            last_sized_width = host_rect_width(r);
            last_sized_height = host_rect_height(r);
        }
        note_normal_rect();
        pending_full_redraws = std::max(pending_full_redraws, 1);
        break;
    default:
        break;   // key events come from the input devices
    }
}

void drain_window_messages() {
    last_pump_ticks = static_cast<s64>(tick_reader());
    platform_pump_events();
}

void pump_messages_if_due() {
    if (static_cast<s64>(tick_reader()) - last_pump_ticks >= tick_rate / 8) drain_window_messages();
}

// The host gives no portable way to drive the keyboard's lights: the wanted state is kept and
// reported back.
void set_keyboard_leds(int bits) { keyboard_leds = bits & 7; }
int get_keyboard_leds() { return keyboard_leds; }

void window_close() {
    directdraw_shutdown();
    if (host_window_exists()) {
        platform_set_main_window(0);
        host_window_destroy();
    }
    last_presented_bitmap = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start and stop of the system: the window, then the input devices.

int osd_start_system() {
    if (create_main_window() != 0) return 1;
    if (dinput_open_devices() != 0) {
        std::fprintf(stderr, "Unable to open the input devices\n");
        window_close();
        return 1;
    }
    // A pause lets the devices go, and each release or acquisition sets the cursor.
    input_release_hook = dinput_set_released;
    cursor_visibility_hook = update_cursor_visibility;
    return 0;
}

void osd_stop_system() {
    input_release_hook = nullptr;
    cursor_visibility_hook = nullptr;
    dinput_release_devices();
    set_keyboard_leds(0);
    window_close();
    platform_set_window_event_handler(nullptr);
    display_palette_entry_setter = nullptr;
    window_visible_area_hook = nullptr;
}

int osd_take_snapshot(PixelBitmap *bitmap) { return snapshot_save(bitmap); }
