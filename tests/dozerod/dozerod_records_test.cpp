// The front-end and input tests run over a copy of Dozerod's static records (they are built
// without the driver): the copy must stay the driver's, entry for entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "romset/romload.h"
#include "drivers/dozerod.h"
#include "frontend/dozerod_records.h"
#include "input/inptport.h"

namespace {

// The null and IP_NAME_DEFAULT checks compare the pointer itself and must come before s is turned
// into a std::string, which may not be built from null. Each gets a fixed word, so two rows match
// when both are null or both carry the default marker.
std::string text_of(const char *s) {
    if (!s) return "(null)";
    if (s == IP_NAME_DEFAULT) return "(default)";
    return s;
}

TEST(DozerodRecords, TheTestsCopyIsTheDriversRecords) {
    const DriverEntry &d = driver_dozerod, &c = dozerod_records_copy;
    EXPECT_STREQ(d.name, c.name);
    EXPECT_STREQ(d.description, c.description);
    EXPECT_STREQ(d.year, c.year);
    EXPECT_STREQ(d.manufacturer, c.manufacturer);
    EXPECT_STREQ(d.source_path, c.source_path);
    EXPECT_EQ(d.parent, c.parent);
    EXPECT_EQ(d.flags, c.flags);

    const MachineConfig &dm = *d.config, &cm = dozerod_config_copy;
    EXPECT_EQ(dm.cpus[0].cpu_type, cm.cpus[0].cpu_type);
    EXPECT_EQ(dm.cpus[0].clock, cm.cpus[0].clock);
    EXPECT_EQ(dm.cpus[0].frame_interrupts, cm.cpus[0].frame_interrupts);
    EXPECT_EQ(dm.frame_rate, cm.frame_rate);
    EXPECT_EQ(dm.vblank_duration, cm.vblank_duration);
    EXPECT_EQ(dm.slices_per_frame, cm.slices_per_frame);
    EXPECT_EQ(dm.screen_width, cm.screen_width);
    EXPECT_EQ(dm.screen_height, cm.screen_height);
    EXPECT_EQ(0, std::memcmp(&dm.initial_visible_area, &cm.initial_visible_area, sizeof(ClipRect)));
    EXPECT_EQ(dm.total_colors, cm.total_colors);
    EXPECT_EQ(dm.colortable_length, cm.colortable_length);
    EXPECT_EQ(dm.video_flags, cm.video_flags);
    EXPECT_EQ(dm.sound_flags, cm.sound_flags);

    int row = 0;
    // The mismatch is recorded before the loop ends at whichever table reaches IPT_END first, so
    // neither pointer runs past its end. If the copy lacks the last row, its IPT_END meets a real
    // row there, the type check fails and the loop stops.
    for (const InputPortTemplate *p = d.input_template, *q = dozerod_input_ports_copy;; p++, q++, row++) {
        SCOPED_TRACE("input row " + std::to_string(row));
        EXPECT_EQ(p->mask, q->mask);
        EXPECT_EQ(p->default_value, q->default_value);
        EXPECT_EQ(p->type, q->type);
        EXPECT_EQ(text_of(p->name), text_of(q->name));
        if ((p->type & 0xff) == IPT_END || (q->type & 0xff) == IPT_END) break;
    }

    row = 0;
    for (const RomModule *r = d.roms, *s = dozerod_rom_copy;; r++, s++, row++) {
        SCOPED_TRACE("ROM row " + std::to_string(row));
        // This has to be an ASSERT: the loop's end test looks at r alone, so s stays inside its
        // table only while both rows are of the same kind.
        ASSERT_EQ(rom_entry_kind(r), rom_entry_kind(s));
        // Names are compared as text for file rows only; the other kinds are checked by their
        // numbers, the end row included.
        if (rom_is_file(r)) {
            EXPECT_STREQ(r->name, s->name);
        }
        EXPECT_EQ(r->offset, s->offset);
        EXPECT_EQ(r->length_flags, s->length_flags);
        EXPECT_EQ(r->crc, s->crc);
        if (rom_is_end(r)) break;
    }
}

}  // namespace
