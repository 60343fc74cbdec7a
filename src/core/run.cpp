// The game run sequence: one game from start to end, and the per-frame steps of the frame timing.
#include "core/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video/artwork.h"
#include "cheat/cheat.h"
#include "video/generic.h"
#include "romset/romload.h"
#include "core/coreopts.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "oslayer/fileio.h"
#include "input/input.h"
#include "oslayer/osdepend.h"
#include "video/palette.h"
#include "ui/profiler.h"
#include "sound/sndintrf.h"
#include "video/sprite.h"
#include "core/state.h"
#include "video/tilemap.h"
#include "ui/usrintrf.h"

#include "core/memory.h"

#include "draw/drawgfx.h"

// Takes one game from its index in driver_table to its end. game_run fills the single machine
// record from the driver and core_options, then calls machine_init, machine_run and machine_close
// in that order between osd_start_system and osd_stop_system. machine_run opens the video side
// with vh_open, starts sound, stays in cpu_run_loop while the game plays, and then undoes its
// steps. The stages share the record through Machine, and the cleanup code reads null pointers and
// the two opened flags to tell what exists. frame_update does the work of one frame: sound,
// drawing through screen_draw, UI, then presenting output_bitmap.
static MachineInstance machine_instance;
MachineInstance *Machine = &machine_instance;

int bailing;
int direct_rgb_active;
FakeFileHandle *input_record_file;
FakeFileHandle *input_playback_file;
int debug_active;
int settings_loaded;
PixelBitmap *output_bitmap;
u32 led_state;
int full_refresh_pending;

namespace {

// What the video side has opened, so that a half-opened side is closed exactly.
bool palette_opened;
// Set right after the display opens and cleared when vh_shutdown tears it down, so a repeated
// vh_shutdown does not tear it down twice.
bool display_opened;

// Prints a start-up failure line unless one was printed already in this run.
void startup_failure(const char *message) {
    // The innermost failure speaks first. When vh_open has already reported running out of memory,
    // the more general lines from machine_run and game_run are dropped.
    if (bailing)
        return;
    bailing = 1;
    fputs(message, stdout);
    fflush(stdout);
}

// machine_run uses this test to choose output_bitmap and screen_draw uses it to decide on
// composing; both must agree, or the composed picture would not be the one presented.
bool artwork_loaded(void) { return artwork_backdrop != nullptr || artwork_overlay != nullptr; }

// Both pointers are nulled because machine_init's undo can get here with one or neither built, and
// a later call must not see a freed block.
void dispose_input_ports(void) {
    input_ports_dispose(Machine->input_ports);
    Machine->input_ports = nullptr;
    input_ports_dispose(Machine->input_ports_default);
    Machine->input_ports_default = nullptr;
}

// Covers the whole table instead of stopping at the first empty slot, because machine_run frees
// disposable regions early and can leave gaps.
void free_all_region_slots(void) {
    for (int n = 0; n < MAX_MEMORY_REGIONS; n++)
        free_region(n);
}

// The 16 and 32 bit pointers are views of the same two allocations, so two calls to free are
// enough, but all six pointers have to be nulled.
void free_sprite_buffers(void) {
    free(buffered_spriteram);
    free(buffered_spriteram_2);
    buffered_spriteram = nullptr;
    buffered_spriteram16 = nullptr;
    buffered_spriteram32 = nullptr;
    buffered_spriteram_2 = nullptr;
    buffered_spriteram16_2 = nullptr;
    buffered_spriteram32_2 = nullptr;
}

// Returns a zeroed buffer, or null when memory runs out. The save state registry keeps the raw
// address, so no state may be saved or loaded between the release of this buffer and
// state_registry_clear.
u8 *alloc_sprite_buffer(int size, const char *item) {
    u8 *buffer = static_cast<u8 *>(calloc(static_cast<size_t>(size), 1));
    if (buffer)
        state_save_add_u8("generic_video", 0, item, buffer, static_cast<unsigned>(size));
    return buffer;
}

// The NVRAM hook of the configuration, loading (write 0) or saving (write 1).
void nvram_transfer(int write) {
    void (*hook)(FakeFileHandle *, int) = Machine->config->on_nvram;
    if (!hook)
        return;
    FakeFileHandle *file = osd_fopen(Machine->driver->name, nullptr, FT_NVRAM, write);
    // A file the player made read-only, a folder that cannot be written or a full disk: the
    // old file stays as it is, and the player is told.
    const char *const not_saved = "this run's NVRAM is not saved";
    if (write && !file) {
        osd_report_not_written(osd_write_path(Machine->driver->name, FT_NVRAM), not_saved);
        return;
    }
    // A load that found no file still reaches the hook, with a null handle, so a hook must cope
    // with that. A save gets here only with an open file.
    hook(file, write);
    // The close stands before the test of write, so a loaded file is closed too, while a failed
    // close is reported for a save alone.
    if (file && osd_file_close(file) != 0 && write)
        osd_report_not_written(osd_write_path(Machine->driver->name, FT_NVRAM), not_saved);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Colour depth and orientation

int color_depth_choose(const DriverEntry *drv, int bits_per_pixel) {
    // The driver sets the starting depth: 15 or 32 for direct colour, 8 or 16 for a palette game.
    u32 video_flags = drv->config->video_flags;
    bool direct = (video_flags & VF_DIRECT_RGB) != 0;
    int depth;
    if (direct)
        depth = (video_flags & VF_RGB_32) ? 32 : 15;
    else
        depth = (drv->flags & DF_NEEDS_16BIT) ? 16 : 8;
    // The option overrides the driver only where the colour model fits. A palette game asked for
    // 32 keeps its 8 or 16, and a direct colour game asked for 16 keeps its 15 or 32. A request
    // for 8 is taken by both kinds, which leaves a direct colour game at a palette depth; vh_open
    // drops VF_DIRECT_RGB in that case.
    switch (bits_per_pixel) {
    case 8: depth = 8; break;
    case 16: if (!direct) depth = 16; break;
    case 15: case 32: if (direct) depth = bits_per_pixel; break;
    default: break;
    }
    return depth;
}

// Builds two orientations in parallel. The game's starts from the driver's flags, while the UI
// text's starts from zero and so follows the player's options alone. The order matters: rotations
// come before flips, so a flip acts on the already rotated picture.
void orientation_choose(u32 driver_flags, int norotate, int ror, int rol, int flipx, int flipy,
                        int *orientation, int *ui_text_orientation) {
    int o = static_cast<int>(driver_flags & DF_ORIENTATION_MASK);
    int ui = 0;
    // Clears just the driver's own orientation; rotations and flips requested below still apply on
    // top of it.
    if (norotate)
        o = 0;
    // A rotation first exchanges the two flips when exactly one is set.
    auto rotate = [](int value, int mask) {
        // With ror and rol both set and a start of 0, the first gives SWAP_XY and FLIP_X. The
        // second finds one flip set, exchanges it for FLIP_Y, and the mask then clears both bits,
        // so the two turns cancel to 0.
        if ((value & 3) == 1 || (value & 3) == 2)
            value ^= 3;
        return value ^ mask;
    };
    if (ror) {
        o = rotate(o, ORIENT_SWAP_XY | ORIENT_FLIP_X);
        ui = rotate(ui, ORIENT_SWAP_XY | ORIENT_FLIP_X);
    }
    if (rol) {
        o = rotate(o, ORIENT_SWAP_XY | ORIENT_FLIP_Y);
        ui = rotate(ui, ORIENT_SWAP_XY | ORIENT_FLIP_Y);
    }
    if (flipx) {
        o ^= ORIENT_FLIP_X;
        ui ^= ORIENT_FLIP_X;
    }
    if (flipy) {
        o ^= ORIENT_FLIP_Y;
        ui ^= ORIENT_FLIP_Y;
    }
    *orientation = o;
    *ui_text_orientation = ui;
}

// ---------------------------------------------------------------------------------------------
// One run

int game_run(int game) {
    // The table ends with a null entry, so its length has to be counted before the index can be
    // checked.
    int count = 0;
    while (driver_table[count])
        count++;
    if (game < 0 || game >= count) {
        error_log_printf("game_run: no game %d in the driver list\n", game);
        return 1;
    }

    // Drops every pointer left from an earlier run, which must have been closed by then. This has
    // to come before the first field is filled in.
    memset(&machine_instance, 0, sizeof machine_instance);
    input_record_file = core_options.record_file;
    input_playback_file = core_options.playback_file;
    debug_active = core_options.debug;

    Machine->driver = driver_table[game];
    Machine->config = Machine->driver->config;

    Machine->color_depth = color_depth_choose(Machine->driver, core_options.bits_per_pixel);
    // Depends on the depth chosen just above, not on the driver's flag, since the player's option
    // can move a direct colour game to 8 bits.
    direct_rgb_active = (Machine->color_depth == 15 || Machine->color_depth == 32) ? 1 : 0;
    if (direct_rgb_active)
        alpha_tables_init();

    // The defaults are written back into the options, so they also hold for later runs. vh_open
    // scales vector games by these two values, and a zero would give an empty bitmap.
    if (core_options.vector_screen_width == 0)
        core_options.vector_screen_width = 640;
    if (core_options.vector_screen_height == 0)
        core_options.vector_screen_height = 480;

    Machine->sample_rate = core_options.sample_rate;

    orientation_choose(Machine->driver->flags, core_options.norotate, core_options.ror,
                       core_options.rol, core_options.flipx, core_options.flipy,
                       &Machine->orientation, &Machine->ui_text_orientation);
    pixel_functions_select();

    // Lets startup_failure print again in this run.
    bailing = 0;

    if (core_options.start_state_slot != 0)
        state_request_schedule(2, static_cast<char>(core_options.start_state_slot));
    else
        state_request_cancel();

    if (osd_start_system() != 0) {
        startup_failure("Unable to initialize system\n");
        return 1;
    }

    // Stays 1 when machine_init fails. That stage has undone its own work, so machine_close is
    // skipped; after a failed machine_run it is still needed, because what machine_init built is
    // still there.
    int result = 1;
    if (machine_init() != 0) {
        startup_failure("Unable to initialize machine emulation\n");
    } else {
        result = machine_run();
        if (result != 0)
            startup_failure("Unable to start machine emulation\n");
        machine_close();
    }
    osd_stop_system();
    return result == 0 ? 0 : 1;
}

// Builds what does not depend on the display: strings, input, ROM regions, CPUs, settings and
// memory. A failure releases what was built so far, so the caller must not follow it with
// machine_close.
int machine_init(void) {
    if (uistring_init(core_options.ui_language_file) != 0) {
        error_log_printf("uistring_init failed\n");
        return 1;
    }
    if (code_init() != 0) {
        error_log_printf("code_init failed\n");
        ui_strings_free();
        return 1;
    }

    // Must precede readroms, because undo(true) goes through the whole table even when loading
    // stopped halfway.
    memset(Machine->regions, 0, sizeof Machine->regions);

    // Undoes the steps above on a later failure.
    auto undo = [](bool regions) {
        dispose_input_ports();
        if (regions)
            free_all_region_slots();
        code_exit();
        ui_strings_free();
    };

    // A driver without a template leaves both port pointers null. Otherwise the same template is
    // built twice, giving the live ports and a separate set of defaults.
    const InputPortTemplate *templates = Machine->driver->input_template;
    if (templates) {
        Machine->input_ports = input_ports_build(templates);
        if (!Machine->input_ports) {
            error_log_printf("could not allocate Machine->input_ports\n");
            // No region has been loaded at this point, hence false.
            undo(false);
            return 1;
        }
        Machine->input_ports_default = input_ports_build(templates);
        if (!Machine->input_ports_default) {
            error_log_printf("could not allocate Machine->input_ports_default\n");
            undo(false);
            return 1;
        }
    }

    if (readroms() != 0) {
        error_log_printf("readroms failed\n");
        // Loading may have filled some regions before it failed, so these are released as well.
        undo(true);
        return 1;
    }

    // vh_open sizes the sprite buffers from these two values, so those of an earlier game must not
    // survive into this one.
    spriteram_size = 0;
    spriteram_2_size = 0;

    cpu_setup();

    settings_loaded = game_config_load();

    // Zero means failure here, the reverse of uistring_init, code_init and readroms above. The
    // registry is emptied too, as entries made so far may point into memory that is being
    // released.
    if (memory_init() == 0) {
        error_log_printf("memory_init failed\n");
        memory_release();
        cpu_run_loop_finish();
        state_registry_clear();
        undo(true);
        return 1;
    }

    // Runs last, so the driver's hook finds the ROM regions, input ports and memory already in
    // place.
    if (Machine->driver->on_game_init)
        Machine->driver->on_game_init();
    return 0;
}

int vh_open(void) {
    const MachineConfig *config = Machine->config;

    // vh_shutdown frees whatever these pointers hold, and every failure below goes through it, so
    // they must be null before the first step that can fail.
    for (GfxSet *&set : Machine->gfx_sets)
        set = nullptr;
    Machine->ui_font = nullptr;
    Machine->debugger_font = nullptr;

    if (palette_open() != 0) {
        vh_shutdown();
        return 1;
    }
    // Set only after success; a failed palette_open therefore does not lead to palette_close.
    palette_opened = true;

    const GfxSetDecodeEntry *decode = config->gfx_decode_list;
    // The list ends at region -1 or at the size of gfx_sets, and a null list decodes nothing.
    // Entry i goes to slot i, so the driver's list order fixes the set numbers.
    for (int i = 0; decode && i < MAX_GFX_SETS && decode[i].region != -1; i++) {
        const GfxSetDecodeEntry &entry = decode[i];
        u8 *base = get_region_base(entry.region);
        u32 length = get_region_length(entry.region);
        // Resolving works on a local copy, which leaves the driver's own layout record unchanged.
        GfxSetLayout layout{};
        if (entry.layout)
            layout = *entry.layout;
        // A missing layout, one that cannot be resolved, or one that would read past its region
        // is refused.
        bool usable = base && entry.layout && gfx_layout_resolve(&layout, length) == 0 &&
                      static_cast<u64>(entry.offset) * 8 + gfx_layout_source_bits(&layout) <=
                          static_cast<u64>(length) * 8;
        // Offset and length are bytes while the layout counts bits, hence the factor 8. With a
        // length of 8192 and an offset of 4096, the layout may use at most 65536 - 32768 = 32768
        // bits. The sum is made in 64 bits because a 32 bit product would wrap from 0x20000000
        // bytes on.
        if (!usable) {
            error_log_printf("vh_open(): decode entry %d has no usable region %d\n", i, entry.region);
            vh_shutdown();
            return 1;
        }
        GfxSet *set = gfx_decode(base + entry.offset, &layout);
        if (!set) {
            // This message is printed even after an earlier one.
            bailing = 1;
            fputs("Out of memory decoding gfx\n", stdout);
            fflush(stdout);
            vh_shutdown();
            return 1;
        }
        // The set points into the shared colour table instead of owning a copy, starting at the
        // entry's own base.
        if (Machine->pen_colortable)
            set->colortable = Machine->pen_colortable + entry.color_base;
        set->color_code_count = entry.color_codes;
        Machine->gfx_sets[i] = set;
    }

    // Two sizes are worked out: the bitmap keeps the game's unrotated axes, while width and height
    // describe the display and are exchanged below when the axes are swapped.
    int width, height;
    int bitmap_width = config->screen_width, bitmap_height = config->screen_height;
    bool swap = (Machine->orientation & ORIENT_SWAP_XY) != 0;
    if (config->video_flags & VF_VECTOR) {
        double scale_x, scale_y;
        // With swapped axes the game's height runs across the display, so it is measured against
        // the option's width.
        if (swap) {
            scale_x = static_cast<double>(core_options.vector_screen_width) / config->screen_height;
            scale_y = static_cast<double>(core_options.vector_screen_height) / config->screen_width;
        } else {
            scale_x = static_cast<double>(core_options.vector_screen_width) / config->screen_width;
            scale_y = static_cast<double>(core_options.vector_screen_height) / config->screen_height;
        }
        // The smaller factor makes the picture fit both ways. A 320 by 240 game with swapped axes
        // and options of 640 by 480 gets 640/240 = 2.67 and 480/320 = 1.5, so its bitmap is 480 by
        // 360 and its display 360 by 480.
        double scale = scale_x < scale_y ? scale_x : scale_y;
        // Clearing the two low bits rounds down to a multiple of 4, for example 350 to 348.
        bitmap_width = static_cast<int>(config->screen_width * scale) & ~3;
        bitmap_height = static_cast<int>(config->screen_height * scale) & ~3;
        width = bitmap_width;
        height = bitmap_height;
    } else {
        // The bounds are inclusive: 8 to 247 is 240 pixels. The bitmap itself keeps the full
        // screen size, so drawing outside the visible area still has room.
        width = config->initial_visible_area.max_x - config->initial_visible_area.min_x + 1;
        height = config->initial_visible_area.max_y - config->initial_visible_area.min_y + 1;
    }
    if (swap) {
        int t = width;
        width = height;
        height = t;
    }

    int video_flags = static_cast<int>(config->video_flags);
    if (Machine->color_depth != 15 && Machine->color_depth != 32)
        video_flags &= ~VF_DIRECT_RGB;
    if (osd_open_display(width, height, Machine->color_depth, static_cast<int>(config->frame_rate),
                         video_flags, Machine->orientation) != 0) {
        vh_shutdown();
        return 1;
    }
    display_opened = true;

    Machine->screen_bitmap = bitmap_create_oriented_depth(bitmap_width, bitmap_height, Machine->color_depth);
    if (!Machine->screen_bitmap) {
        vh_shutdown();
        return 1;
    }

    ui_orientation_enter();
    if (debug_active) {
        Machine->debugger_bitmap = bitmap_create_oriented_depth(core_options.debugger_width,
                                                                core_options.debugger_height,
                                                                Machine->color_depth);
        if (!Machine->debugger_bitmap) {
            // The UI orientation must be left on the failure path too, or it would stay in force
            // after this method returns.
            ui_orientation_leave();
            vh_shutdown();
            return 1;
        }
    }
    ui_orientation_leave();

    const ClipRect &area = config->initial_visible_area;
    visible_area_assign(area.min_x, area.max_x, area.min_y, area.max_y);

    if (config->video_flags & VF_BUFFERS_SPRITERAM) {
        // The size has to be set before vh_open runs. A zero is logged and the start goes on
        // without buffers, and the second buffer is considered only when the first exists.
        if (spriteram_size != 0) {
            buffered_spriteram = alloc_sprite_buffer(spriteram_size, "buffered_spriteram");
            if (!buffered_spriteram) {
                vh_shutdown();
                return 1;
            }
            buffered_spriteram16 = reinterpret_cast<u16 *>(buffered_spriteram);
            buffered_spriteram32 = reinterpret_cast<u32 *>(buffered_spriteram);
            if (spriteram_2_size != 0) {
                buffered_spriteram_2 = alloc_sprite_buffer(spriteram_2_size, "buffered_spriteram_2");
                if (!buffered_spriteram_2) {
                    vh_shutdown();
                    return 1;
                }
                buffered_spriteram16_2 = reinterpret_cast<u16 *>(buffered_spriteram_2);
                buffered_spriteram32_2 = reinterpret_cast<u32 *>(buffered_spriteram_2);
            }
        } else {
            error_log_printf("vh_open():  Video buffers spriteram but spriteram_size is 0\n");
        }
    }

    Machine->ui_font = ui_font_build();
    if (!Machine->ui_font) {
        vh_shutdown();
        return 1;
    }

    if (palette_build_pens() != 0) {
        vh_shutdown();
        return 1;
    }

    led_state = 0;
    return 0;
}

// Each release is paired with a nulled pointer or a cleared flag, so this can run after a partial
// vh_open and again later without releasing anything twice.
void vh_shutdown(void) {
    for (GfxSet *&set : Machine->gfx_sets) {
        gfx_free(set);
        set = nullptr;
    }
    gfx_free(Machine->ui_font);
    Machine->ui_font = nullptr;
    if (Machine->debugger_font) {
        gfx_free(Machine->debugger_font);
        Machine->debugger_font = nullptr;
    }
    if (display_opened) {
        osd_teardown_display();
        display_opened = false;
    }
    if (Machine->screen_bitmap) {
        bitmap_destroy(Machine->screen_bitmap);
        Machine->screen_bitmap = nullptr;
    }
    if (Machine->debugger_bitmap) {
        osd_release_bitmap(Machine->debugger_bitmap);
        Machine->debugger_bitmap = nullptr;
    }
    if (palette_opened) {
        palette_close();
        palette_opened = false;
    }
    if (Machine->config && (Machine->config->video_flags & VF_BUFFERS_SPRITERAM))
        free_sprite_buffers();
    // This pointer only borrows the screen or artwork bitmap, so it is cleared and not freed.
    output_bitmap = nullptr;
}

int machine_run(void) {
    const MachineConfig *config = Machine->config;

    // vh_open has closed everything it opened, so a plain return is enough here.
    if (vh_open() != 0) {
        startup_failure("Unable to start video emulation\n");
        return 1;
    }

    tilemap_system_start();
    sprite_clip_setup();

    int result = 0;
    // Declared ahead of the first goto because C++ does not allow a jump past an initialised
    // variable. It stays false when the driver's start hook fails, and the stop hook is then not
    // called.
    bool video_started = false;

    if (config->on_video_start && config->on_video_start() != 0) {
        startup_failure("Unable to start video emulation\n");
        result = 1;
        goto video_done;
    }
    video_started = true;

    if (sound_system_start() != 0) {
        startup_failure("Unable to start audio emulation\n");
        result = 1;
        goto video_done;
    }

    if (artwork_loaded()) {
        output_bitmap = artwork_bitmap;
        artwork_refresh_pens();
    } else {
        output_bitmap = Machine->screen_bitmap;
    }

    // Regions that were needed only to start the video and sound are wiped and freed.
    for (int n = 0; n < MAX_MEMORY_REGIONS; n++) {
        // Decoding and the start hooks are finished by now. A pointer into a disposable region
        // that is kept beyond this loop is left dangling.
        MemoryRegion &region = Machine->regions[n];
        if (!region.base || !(region.flags & ROMREGION_DISPOSE))
            continue;
        for (u32 i = 0; i < region.length; i++)
            region.base[i] = static_cast<u8>(rand());
        free_region(n);
        region.base = nullptr;
    }

    // A nonzero result from either screen counts as a normal end: the jump skips NVRAM and
    // settings, and the method returns 0.
    if (!settings_loaded && copyright_notice_screen(output_bitmap) != 0)
        goto sound_done;
    if (game_warnings_screen(output_bitmap) != 0)
        goto sound_done;

    ui_start();
    // A driver without ROMs turns the option off in core_options itself, so the stop call after
    // the loop is skipped as well.
    if (!Machine->driver->roms)
        core_options.cheat = 0;
    if (core_options.cheat)
        cheat_engine_start();

    // Loading must come before the CPUs start and saving after they end, while the game's memory
    // still exists; machine_close releases it later.
    nvram_transfer(0);
    cpu_run_loop();
    nvram_transfer(1);

    if (core_options.cheat)
        cheat_engine_stop();
    game_config_save();

sound_done:
    sound_system_stop();
    if (config->on_video_stop)
        config->on_video_stop();
    artwork_shutdown();
    sprite_lists_free();
    tilemap_system_stop();
    vh_shutdown();
    return 0;

video_done:
    // A failed start stops the driver's video side too when it had started.
    if (video_started && config->on_video_stop)
        config->on_video_stop();
    sprite_lists_free();
    tilemap_system_stop();
    vh_shutdown();
    return result;
}

void machine_close(void) {
    // The run loop ends the CPU cores; when it never ran (video, sound or a start-up screen
    // stopped the start) they are ended here.
    if (cpu_count() > 0)
        cpu_run_loop_finish();
    memory_release();
    free_all_region_slots();
    dispose_input_ports();
    code_exit();
    ui_strings_free();
    // Buffers registered during the run are gone by now. Emptying the registry also lets the next
    // run register the same names without being refused as duplicates.
    state_registry_clear();
}

// ---------------------------------------------------------------------------------------------
// Per frame

int frame_update(void) {
    // Sound is updated on skipped frames as well; only the drawing below depends on the skip
    // decision.
    profiler_section(PROFILER_SOUND);
    sound_system_update();
    profiler_section(PROFILER_END);
    if (osd_will_skip_frame() == 0)
        screen_draw();
    // A quit returns before the frame is presented and before the driver's end of frame hook.
    if (ui_process_frame(output_bitmap) != 0)
        return 1;
    frame_present();
    if (Machine->config->on_frame_end)
        Machine->config->on_frame_end();
    return 0;
}

void screen_draw(void) {
    // The right and bottom edges are inclusive, hence the -1: left 0 and width 320 give 319.
    if (full_refresh_pending)
        osd_mark_dirty_blocks(Machine->ui_left, Machine->ui_top, Machine->ui_left + Machine->ui_width - 1,
                              Machine->ui_top + Machine->ui_height - 1);
    profiler_section(PROFILER_VIDEO);
    if (Machine->config->on_video_update)
        Machine->config->on_video_update(Machine->screen_bitmap, full_refresh_pending);
    profiler_section(PROFILER_END);
    if (artwork_loaded())
        artwork_compose(artwork_bitmap, Machine->screen_bitmap, full_refresh_pending);
    // Cleared only after both the driver and the artwork have received the flag. On a skipped
    // frame this method is not called, so the request waits for the next drawn one.
    full_refresh_pending = 0;
    palette_clear_changes();
}

void screen_full_refresh(void) { full_refresh_pending = 1; }

void frame_present(void) {
    osd_finish_frame(output_bitmap, Machine->debugger_bitmap, static_cast<int>(led_state));
}

void led_set(unsigned led, int on) {
    // The remainder keeps the shift below 32, where it is defined. LED 33 therefore shares bit 1
    // with LED 1.
    u32 bit = 1u << (led % 32);
    if (on)
        led_state |= bit;
    else
        led_state &= ~bit;
}

int hiscore_allowed(void) {
    return (input_record_file || input_playback_file || cheats_used) ? 0 : 1;
}
