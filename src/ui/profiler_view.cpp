// The profiler's display: its lines drawn at the UI area's top-left corner, one per text row.
#include "core/driver.h"
#include "ui/profiler.h"
#include "ui/usrintrf.h"

void profiler_display(PixelBitmap *bitmap) {
    const std::vector<std::string> lines = profiler_report();
    for (std::size_t i = 0; i < lines.size(); i++)
        ui_draw_text_at(bitmap, lines[i].c_str(), 0, static_cast<int>(i) * Machine->ui_char_height);
}
