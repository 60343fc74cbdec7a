// Memory regions, coin counters, flips, visible area, oriented bitmaps and snapshots.
#include <gtest/gtest.h>

#include "romset/romload.h"
#include "fakes/saved_files.h"
#include "oslayer/fileio.h"
#include "oslayer/bitmap.h"
#include "romset/fakes.h"

using namespace romset_test;

namespace {
// Regions hang off the global machine record, so each test starts from reset() and frees what it
// allocated at the end. TearDown also runs when an ASSERT stops a test halfway.
class MachineHelpers : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { free_all_regions(); }
};
}  // namespace

TEST_F(MachineHelpers, RegionsAreFoundByNumberOrId) {
    EXPECT_EQ(get_region_base(REGION_GFX1), nullptr);
    EXPECT_EQ(get_region_length(REGION_GFX1), 0u);
    ASSERT_EQ(alloc_region(REGION_CPU1, 100, 0), 0);
    ASSERT_EQ(alloc_region(REGION_GFX1, 50, ROMREGION_DISPOSE), 0);
    EXPECT_EQ(machine.regions[0].type, u32(REGION_CPU1));
    EXPECT_EQ(machine.regions[1].type, u32(REGION_GFX1));
    EXPECT_EQ(machine.regions[1].flags, ROMREGION_DISPOSE);
    // The argument 1 is a slot number here. The second allocation went to slot 1, so the number
    // and the type must lead to the same memory.
    EXPECT_EQ(get_region_base(1), get_region_base(REGION_GFX1));
    EXPECT_EQ(get_region_length(REGION_GFX1), 50u);
    free_region(REGION_CPU1);
    EXPECT_EQ(get_region_base(REGION_CPU1), nullptr);
    // Freeing empties the slot but does not move later regions down: GFX1 stays in slot 1, which
    // leaves slot 0 as the gap that REGION_PROMS fills below.
    EXPECT_EQ(machine.regions[0].length, 0u);
    free_region(REGION_USER3);   // absent: ignored
    ASSERT_EQ(alloc_region(REGION_PROMS, 8, 0), 0);
    EXPECT_EQ(machine.regions[0].type, u32(REGION_PROMS));   // the lowest free slot
    // a number 0-31 addresses the slot itself and stores only the length
    ASSERT_EQ(alloc_region(5, 16, 0x80), 0);
    EXPECT_EQ(get_region_length(5), 16u);
    EXPECT_EQ(machine.regions[5].type, 0u);
    EXPECT_EQ(machine.regions[5].flags, 0u);
}

TEST_F(MachineHelpers, CoinCountersCountRisingEdges) {
    // From a line state of 0 the sequence 1, 1, 0, 1 rises twice, at the first and last value. The
    // repeated 1 is no edge, so the count is 2 and not 3.
    for (int s : {1, 1, 0, 1}) coin_counter_line(0, s);
    EXPECT_EQ(coin_count[0], 2u);
    EXPECT_EQ(coin_line_state[0], 1u);   // the other name of the line states
    EXPECT_EQ(&coin_line_state[0], &coin_last_state[0]);
    // There are counters 0 to 3, so 4 and -1 must be ignored. The sum shows that neither call
    // spilled into counters 1 to 3.
    coin_counter_line(4, 1);
    coin_counter_line(-1, 1);
    EXPECT_EQ(coin_count[1] + coin_count[2] + coin_count[3], 0u);
    coin_lockout_line(2, 1);
    EXPECT_EQ(coin_lockout[2], 1u);
    coin_lockout_line(7, 1);
    coin_lockout_all(0);
    EXPECT_EQ(coin_lockout[2], 0u);
    coin_lockout_all(1);
    // The AND is 1 only if both the first and the last entry were locked.
    EXPECT_EQ(coin_lockout[0] & coin_lockout[3], 1u);
}

TEST_F(MachineHelpers, FlipsRefreshOnceAndMoveTheVisibleArea) {
    // The area leaves 16 columns and 16 rows free on one side of the 256 x 240 screen set by
    // reset(), so a flip has to move it.
    machine_config.initial_visible_area = ClipRect{0, 239, 0, 223};
    screen_mirror_x(5);
    // A nonzero argument is stored as all ones, so 1 after 5 is no change and must not cause a
    // second refresh.
    screen_mirror_x(1);
    EXPECT_EQ(full_refreshes, 1);
    EXPECT_EQ(screen_flip_x, 0xffffffffu);
    EXPECT_EQ(tilemap_flip, 1);
    // Mirrored against the width 256: 256 - 239 - 1 = 16 and 256 - 0 - 1 = 255.
    EXPECT_EQ(machine.visible_area.min_x, 16);
    EXPECT_EQ(machine.visible_area.max_x, 255);
    EXPECT_EQ(osd_area.min_x, 16);
    // X is flipped already, so only Y changes. That costs one more refresh, and the tilemap flip
    // goes from 1 (X) to 3 (X and Y).
    screen_mirror_both(1);
    EXPECT_EQ(tilemap_flip, 3);
    EXPECT_EQ(full_refreshes, 2);
    EXPECT_EQ(machine.visible_area.min_y, 240 - 223 - 1);
    EXPECT_EQ(machine.visible_area.max_y, 239);
    screen_mirror_both(0);
    EXPECT_EQ(machine.visible_area.min_x, 0);
    EXPECT_EQ(machine.visible_area.max_y, 223);
    EXPECT_EQ(tilemap_flip, 0);
}

TEST_F(MachineHelpers, VisibleAreaFollowsTheOrientation) {
    PixelBitmap *bm = osd_alloc_bitmap(240, 256, 8);   // a rotated 256 x 240 screen
    machine.screen_bitmap = bm;
    machine.orientation = ORIENT_SWAP_XY | ORIENT_FLIP_X;
    visible_area_assign(0, 255, 8, 231);
    // visible_area keeps the game's own coordinates; only screen_visible_area below is turned to
    // match the bitmap.
    EXPECT_EQ(machine.visible_area.min_y, 8);
    // swap: x 8-231, y 0-255; then mirror x against the bitmap width 240
    EXPECT_EQ(machine.screen_visible_area.min_x, 240 - 231 - 1);
    EXPECT_EQ(machine.screen_visible_area.max_x, 240 - 8 - 1);
    EXPECT_EQ(machine.screen_visible_area.min_y, 0);
    EXPECT_EQ(machine.screen_visible_area.max_y, 255);
    // The OSD layer receives the turned area: the game's own max_x would be 255.
    EXPECT_EQ(osd_area.max_x, 231);
    machine_config.video_flags = VF_VECTOR;
    visible_area_assign(10, 20, 30, 40);
    // For a vector game the arguments do not limit the screen area, which covers the whole 240 x
    // 256 bitmap.
    EXPECT_EQ(machine.screen_visible_area.max_x, 239);
    EXPECT_EQ(machine.screen_visible_area.max_y, 255);

    // ORIENT_SWAP_XY is still set from above, so a request for 100 x 50 gives a bitmap 50 wide and
    // 100 high.
    PixelBitmap *o = bitmap_create_oriented(100, 50);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->width, 50);
    EXPECT_EQ(o->height, 100);
    EXPECT_EQ(o->depth, 8);
    bitmap_destroy(o);
    bitmap_destroy(nullptr);
    machine.screen_bitmap = nullptr;
    osd_release_bitmap(bm);
}

TEST_F(MachineHelpers, SnapshotNamesAndFiles) {
    std::string t = temp_folder();
    set_path(&snapshot_directory, t + "/snap");
    const DriverEntry game = {"d.c", nullptr, "dozerod", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    const DriverEntry shorty = {"d.c", nullptr, "ab", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    machine.driver = &game;
    PixelBitmap *bm = osd_alloc_bitmap(256, 240, 16);
    machine.screen_bitmap = bm;
    machine.visible_area = ClipRect{0, 255, 0, 239};
    machine.screen_visible_area = machine.visible_area;
    static_cast<u16 *>(bm->line[0])[0] = 0x1234;

    EXPECT_EQ(snapshot_save(bm), 0);
    EXPECT_TRUE(file_exists(t + "/snap/dozerod.png"));
    EXPECT_EQ(png_last.width, 256);
    EXPECT_EQ(png_last.depth, 16);
    // dozerod.png exists by now, so the next save uses the first four letters of the name and a
    // four-digit number. With 0000 taken by this file it must move on to 0001, which leaves the
    // counter at 2.
    write_file(t + "/snap/doze0000.png", {1});
    snapshot_save(bm);
    EXPECT_TRUE(file_exists(t + "/snap/doze0001.png"));
    EXPECT_EQ(snapshot_counter, 2);
    snapshot_save(bm);   // the counter only grows
    EXPECT_TRUE(file_exists(t + "/snap/doze0002.png"));

    // a failed write leaves no file and says so
    png_result = 1;
    // The PNG writer reports failure as 0, while snapshot_save reports it as nonzero, so the
    // result has to be turned round on the way.
    EXPECT_NE(snapshot_save(bm), 0);
    EXPECT_FALSE(file_exists(t + "/snap/doze0003.png"));
    EXPECT_TRUE(saved_files::temporaries_in(t + "/snap").empty());
    png_result = 0;

    // twice the rows for a 1:2 pixel aspect
    machine_config.video_flags = 0x20;
    // The 240 rows become 480 and the width stays at 256.
    snapshot_save(bm);
    EXPECT_EQ(png_last.height, 480);
    EXPECT_EQ(png_last.width, 256);
    machine_config.video_flags = 0;

    // a copy bitmap that cannot be made: nothing written, no empty file left
    PixelBitmap odd = *bm;
    odd.depth = 12;
    // png_calls keeps adding up, so the count is saved to show that the save stopped before it
    // reached the PNG writer.
    int calls = png_calls;
    machine.driver = &shorty;
    EXPECT_NE(snapshot_save(&odd), 0);
    EXPECT_EQ(png_calls, calls);
    EXPECT_FALSE(file_exists(t + "/snap/ab.png"));
    // This save gets the plain name only because the failed one left no ab.png behind; otherwise a
    // numbered name would follow.
    snapshot_save(bm);
    EXPECT_TRUE(file_exists(t + "/snap/ab.png"));   // a short name is used whole

    // a folder that cannot be made (a file stands in its path): nothing written, and it says so
    write_file(t + "/plain", {1});
    set_path(&snapshot_directory, t + "/plain/snap");
    calls = png_calls;
    EXPECT_NE(snapshot_save(bm), 0);
    EXPECT_EQ(png_calls, calls);
    machine.screen_bitmap = nullptr;
    osd_release_bitmap(bm);
}

TEST_F(MachineHelpers, LegalNoticeNamesTheProgram) {
    testing::internal::CaptureStdout();
    legal_notice_print();
    std::string text = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, so this checks the prefix.
    EXPECT_EQ(text.rfind("ZOVI", 0), 0u);
    EXPECT_GT(text.size(), 400u);
}
