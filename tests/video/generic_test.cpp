// Generic video: the start and stop, the dirty-marking RAM handlers and the sprite-RAM buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oslayer/bitmap.h"
#include "video/generic.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "fakes/fileio_fake.h"
#include "core/state.h"
#include "video/video_fakes.h"

namespace {

// Exercises the shared video start and stop, the RAM handlers that mark changed cells, the
// sprite-RAM copies and the screen update. The fixture points the global Machine and RAM pointers
// at its own members: 64 cells each of video and colour RAM, and a 32 by 24 screen. A successful
// generic_vh_start() provides the dirty map and bitmap that later calls use, so tests that write
// video RAM or update the screen start there. Since all of this is global state, TearDown stops
// the video, clears the state registry and resets the RAM pointers before the next test.
struct GenericVideoTest : ::testing::Test {
    MachineConfig config{};
    DriverEntry driver{};
    std::vector<u8> video = std::vector<u8>(64, 0);
    std::vector<u8> color = std::vector<u8>(64, 0);

    void SetUp() override
    {
        fakes::reset();
        fakes::disk.clear();
        // Wiped first, so that nothing set by an earlier test, such as the orientation, carries
        // over.
        std::memset(Machine, 0, sizeof *Machine);
        config.screen_width = 32;
        config.screen_height = 24;
        Machine->config = &config;
        Machine->driver = &driver;
        driver.name = "testgame";
        Machine->color_depth = 8;
        videoram = video.data();
        colorram = color.data();
        videoram_size = 64;
    }
    void TearDown() override
    {
        // Also runs after tests that never started the video or have already stopped it, so
        // stopping must cope with null pointers.
        generic_video_stop();
        // The registry outlives a test; a hook left in it would still be there when the next test
        // starts the video.
        state_registry_clear();
        videoram = colorram = nullptr;
        videoram_size = 0;
    }

    // Counts cells with a nonzero mark. Needs a dirty map, so call it only after a successful
    // generic_vh_start().
    static int dirty_cells()
    {
        int n = 0;
        for (int i = 0; i < videoram_size; i++)
            n += videoram_dirty[i] != 0;
        return n;
    }
};

// With a size of 0 the start must fail with 1, log the reason and leave both pointers null.
TEST_F(GenericVideoTest, StartNeedsTheVideoRamSize)
{
    videoram_size = 0;
    EXPECT_EQ(1, generic_vh_start());
    EXPECT_TRUE(fakes::logged("Error: generic_vh_start() called but videoram_size not initialized\n"));
    EXPECT_EQ(nullptr, videoram_dirty);
    EXPECT_EQ(nullptr, generic_bitmap);
}

TEST_F(GenericVideoTest, StartLeavesNothingWhenTheBitmapFails)
{
    // Makes bitmap creation fail, so the start has to return 1 without leaving a dirty map behind.
    fakes::failing.insert("bitmap_create_oriented");
    EXPECT_EQ(1, generic_vh_start());
    EXPECT_EQ(nullptr, videoram_dirty);
    EXPECT_EQ(nullptr, generic_bitmap);
    EXPECT_EQ(1, generic_video_start_bitmap_only());
    generic_video_stop();   // accepts what a failed start left
    generic_video_stop_bitmap_only();
}

TEST_F(GenericVideoTest, StartMarksEveryCellAndMakesAScreenBitmap)
{
    // Swapped axes turn the 32 by 24 screen into a bitmap 24 wide and 32 high.
    Machine->orientation = ORIENT_SWAP_XY;
    ASSERT_EQ(0, generic_vh_start());
    EXPECT_EQ(64, dirty_cells());
    ASSERT_NE(nullptr, generic_bitmap);
    EXPECT_EQ(24, generic_bitmap->width);
    EXPECT_EQ(32, generic_bitmap->height);
    generic_video_stop();
    EXPECT_EQ(nullptr, videoram_dirty);
    EXPECT_EQ(nullptr, generic_bitmap);

    // The bitmap-only pair must leave the dirty map alone, so it stays null here.
    ASSERT_EQ(0, generic_video_start_bitmap_only());
    EXPECT_NE(nullptr, generic_bitmap);
    EXPECT_EQ(nullptr, videoram_dirty);
    generic_video_stop_bitmap_only();
    EXPECT_EQ(nullptr, generic_bitmap);
}

TEST_F(GenericVideoTest, ASecondStartUnderOneTagRegistersTheHookOnceAndLoadsMarkEveryCell)
{
    ASSERT_EQ(0, generic_vh_start());
    ASSERT_EQ(0, generic_vh_start());   // would end the program on a second registration
    // The start marked all 64 cells; clearing them means that marks found at the end can only come
    // from the load.
    std::memset(videoram_dirty, 0, 64);

    // Saves to slot '1' and reads it back. The last argument is 1 to write and 0 to read, and the
    // slot name matches the driver name set in SetUp.
    FakeFileHandle *file = state_slot_open("testgame", '1', 1);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, state_save_save_begin(file));
    state_save_store_tag();
    ASSERT_EQ(0, state_save_write_file());
    ASSERT_EQ(0, state_slot_close(file));
    file = state_slot_open("testgame", '1', 0);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, state_save_read_file(file));
    // Restoring takes its data from the buffer filled by the read, so the buffer is dropped only
    // afterwards.
    state_save_restore_tag();
    state_save_drop_buffer();
    state_slot_close(file);
    EXPECT_EQ(64, dirty_cells());
}

TEST_F(GenericVideoTest, RamWritesMarkOnlyChangedCells)
{
    ASSERT_EQ(0, generic_vh_start());
    // Start leaves every cell marked, which would hide what the writes below do.
    std::memset(videoram_dirty, 0, 64);
    // Stored directly, past the handler, so the cell already holds 0x42 without being marked.
    video[5] = 0x42;
    generic_video_videoram_write(5, 0x42);   // the value it holds
    EXPECT_EQ(0, dirty_cells());
    generic_video_videoram_write(5, 0x43);
    EXPECT_EQ(1, videoram_dirty[5]);
    EXPECT_EQ(0x43, generic_video_videoram_read(5));

    generic_video_colorram_write(9, 0);      // unchanged
    EXPECT_EQ(0, videoram_dirty[9]);
    generic_video_colorram_write(9, 7);      // marks the video-RAM cell of the same number
    EXPECT_EQ(1, videoram_dirty[9]);
    EXPECT_EQ(7, generic_video_colorram_read(9));
    // Cells 5 and 9 only: the unchanged writes added nothing.
    EXPECT_EQ(2, dirty_cells());
}

TEST_F(GenericVideoTest, SpriteRamHandlersAndBuffers)
{
    u8 sprites[8] = {}, sprites2[4] = {};
    u16 sprites16[4] = {0x1234, 0, 0, 0};
    spriteram = sprites;
    spriteram_2 = sprites2;
    spriteram16 = sprites16;
    generic_video_spriteram_write(3, 0x99);
    EXPECT_EQ(0x99, generic_video_spriteram_read(3));
    generic_video_spriteram2_write(1, 0x55);
    EXPECT_EQ(0x55, generic_video_spriteram2_read(1));
    // Set mask bits are kept from the old value: 0x1234 written with 0xABCD under 0xFF00 becomes
    // 0x12CD.
    generic_video_spriteram16_write(0, 0xABCD, 0xFF00);
    EXPECT_EQ(0x12CD, generic_video_spriteram16_read(0, 0));

    u8 buffer[8] = {}, buffer2[4] = {};
    buffered_spriteram = buffer;
    buffered_spriteram_2 = buffer2;
    // Shares its bytes with the 8-bit buffer, so the 16-bit copy overwrites the 8-bit result;
    // buffer[3] is therefore checked before that copy runs.
    buffered_spriteram16 = reinterpret_cast<u16 *>(buffer);
    spriteram_size = 8;
    spriteram_2_size = 4;
    generic_spriteram_buffer_8(0, 0);
    EXPECT_EQ(0x99, buffer[3]);
    generic_spriteram_buffer_2_8(0, 0);
    EXPECT_EQ(0x55, buffer2[1]);
    generic_spriteram_buffer_16(0, 0);
    EXPECT_EQ(0x12CD, buffered_spriteram16[0]);
    const u8 other[2] = {1, 2};
    // A marker just past the two bytes to be copied; it survives only if the copy stops at the
    // given size.
    buffer[2] = 0x77;
    generic_spriteram_buffer_from(other, 2);   // the given size only
    EXPECT_EQ(2, buffer[1]);
    EXPECT_EQ(0x77, buffer[2]);
    generic_spriteram2_buffer_from(other, 1);
    EXPECT_EQ(1, buffer2[0]);
    // These globals point at arrays local to this test, and TearDown does not reset them, so they
    // are cleared before the arrays go away.
    spriteram = spriteram_2 = nullptr;
    spriteram16 = nullptr;
    buffered_spriteram = buffered_spriteram_2 = nullptr;
    buffered_spriteram16 = nullptr;
    spriteram_size = spriteram_2_size = 0;
}

TEST_F(GenericVideoTest, UpdateCopiesTheBitmapOnlyOnAFullRefresh)
{
    ASSERT_EQ(0, generic_vh_start());
    // Smaller than the 32 by 24 screen on every side, so the clip checks below can tell the
    // visible area from the full bitmap.
    Machine->visible_area = ClipRect{2, 29, 1, 22};
    PixelBitmap *screen = osd_alloc_bitmap(32, 24, 8);
    generic_video_update_bitmap(screen, 0);
    EXPECT_EQ(0, fakes::count("copybitmap"));
    generic_video_update_bitmap(screen, 1);
    // Asserted first because last_copy means nothing unless a copy was made.
    ASSERT_EQ(1, fakes::count("copybitmap"));
    const videofakes::CopyCall &c = videofakes::last_copy;
    EXPECT_EQ(screen, c.dest);
    EXPECT_EQ(generic_bitmap, c.source);
    // The OR is zero only when both flips and both offsets are zero.
    EXPECT_EQ(0, c.flip_x | c.flip_y | c.sx | c.sy);
    EXPECT_EQ(2, c.clip.min_x);
    EXPECT_EQ(22, c.clip.max_y);
    EXPECT_EQ((u32)TRANS_OPAQUE, c.mode);
    osd_release_bitmap(screen);
}

}  // namespace
