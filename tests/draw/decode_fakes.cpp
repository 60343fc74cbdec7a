// Fakes of the services the drawing library calls, and the test machine.
#include <cstdarg>
#include <cstdio>

#include "core/cpuintrf.h"
#include "decode_support.h"
#include "core/run.h"
#include "oslayer/osdepend.h"
#include "ui/usrintrf.h"

// Answers the drawing code's service calls and keeps what it passed in globals that a test can
// inspect. Popup texts and dirty rectangles pile up in call order until test_machine_reset empties
// them, so a test that counts them has to reset first. margins_hold uses none of this state: it
// scans a bitmap's whole block for bytes changed outside the pixel area.
std::vector<std::string> popup_messages;
std::vector<ClipRect> dirty_marks;
MachineInstance test_machine;
MachineConfig test_config;
MachineInstance *Machine = &test_machine;
u16 *shadow_table = nullptr;
PixelBitmap *priority_bitmap = nullptr;
int direct_rgb_active = 0;
int test_frame_number = 0;

int frame_number(void)
{
    return test_frame_number;
}

void ui_popup_text(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    popup_messages.push_back(text);
}

void error_log_printf(const char *, ...) {}

void osd_mark_dirty_blocks(int x1, int y1, int x2, int y2)
{
    // The arguments come as corner pairs while ClipRect takes both x values first, so the call (1,
    // 2, 3, 4) is stored as {1, 3, 2, 4}.
    dirty_marks.push_back(ClipRect{x1, x2, y1, y2});
}

void test_machine_reset(int orientation, u32 video_flags)
{
    test_machine = MachineInstance{};
    test_config = MachineConfig{};
    test_config.video_flags = video_flags;
    test_machine.config = &test_config;
    test_machine.orientation = orientation;
    Machine = &test_machine;
    popup_messages.clear();
    dirty_marks.clear();
    std::memset(draw_mode_table, 0, sizeof draw_mode_table);
    shadow_table = nullptr;
    priority_bitmap = nullptr;
    direct_rgb_active = 0;
    test_frame_number = 0;
}

bool margins_hold(const PixelBitmap *b, u8 byte)
{
    const size_t pitch = bitmap_pitch_bytes(b);
    const u8 *block = static_cast<const u8 *>(b->block);
    const u8 *origin = static_cast<const u8 *>(b->line[0]);
    const size_t inner_first = (size_t)(origin - block);   // byte of pixel (0, 0)
    const size_t row_bytes = (size_t)b->width * bitmap_bpp(b);
    for (size_t i = 0; i < bitmap_block_bytes(b); i++) {
        bool inside = false;
        // Bytes before pixel (0, 0) must skip this, as the unsigned subtraction would wrap.
        if (i >= inner_first) {
            const size_t rel = i - inner_first;
            const size_t row = rel / pitch, col = rel % pitch;
            // Columns from row_bytes up to the pitch are the right margin of this row and the left
            // margin of the next.
            inside = row < (size_t)b->height && col < row_bytes;
        }
        if (!inside && block[i] != byte)
            return false;
    }
    return true;
}
