// Game records, machine configurations and the running-machine record.
//
// A game driver is a set of static records: the game record DriverEntry names the game and points
// to its machine configuration MachineConfig, which describes the board (processors, frame timing,
// screen, palette, video and sound hooks). While a game runs, the one MachineInstance, reached
// through Machine, holds what the core built from them.
#pragma once
#include <cstdint>

#include "core/types.h"

struct FakeFileHandle;
struct GfxSet;
struct GfxSetDecodeEntry;     // entry of a driver's decode list (drawgfx.h)
struct InputPortTemplate;     // a driver's input-port rows (input.h)
struct InputPort;             // an expanded input-port entry (input.h)
struct RomModule;             // a row of a driver's ROM list (romset/romload.h)
struct MemoryReadEntry;       // memory map rows (memory.h)
struct MemoryWriteEntry;
struct PortReadEntry;
struct PortWriteEntry;
struct SampleSet;             // a loaded set of samples (sound system)

// ---------------------------------------------------------------------------------------------
// Orientation bits, used in the low three bits of DriverEntry::flags and in
// MachineInstance::orientation.
#define ORIENT_FLIP_X   0x0001   // mirror left to right
#define ORIENT_FLIP_Y   0x0002   // mirror top to bottom
#define ORIENT_SWAP_XY  0x0004   // exchange the x and y axes (applied before the mirrors)

#define ROT0    0
#define ROT90   (ORIENT_SWAP_XY | ORIENT_FLIP_X)   // 5: rotate clockwise 90 degrees
#define ROT180  (ORIENT_FLIP_X | ORIENT_FLIP_Y)    // 3
#define ROT270  (ORIENT_SWAP_XY | ORIENT_FLIP_Y)   // 6: rotate counter-clockwise 90 degrees

// Bits of DriverEntry::flags.
#define DF_ORIENTATION_MASK     0x0007
#define DF_NOT_WORKING          0x0008   // "THIS GAME DOESN'T WORK PROPERLY"
#define DF_WRONG_COLORS         0x0010
#define DF_IMPERFECT_COLORS     0x0020
#define DF_NO_SOUND             0x0040
#define DF_IMPERFECT_SOUND      0x0080
#define DF_NEEDS_16BIT          0x0100   // the game needs a 16-bit screen bitmap
#define DF_NO_COCKTAIL          0x0200
#define DF_PROTECTION_MISSING   0x0400
#define DF_IMPERFECT_GRAPHICS   0x0800
#define DF_PLACEHOLDER          0x4000   // not a game: only placeholder_driver carries it
#define DF_WARNING_MASK         0x0EF8   // any of these shows the start-up warnings screen

// Bits of MachineConfig::video_flags.
#define VF_VECTOR               0x0001   // vector display
#define VF_DIRTY_SUPPORT        0x0002   // drawn rectangles are marked dirty
#define VIDEO_MODIFIES_PALETTE  0x0004   // the driver changes colours at run time
#define VF_RGB_32               0x0008   // with VF_DIRECT_RGB: 32-bit direct colour, not 15-bit
#define VF_UPDATE_AFTER_VBLANK  0x0010   // the frame update runs at the end of the vertical blank
#define VF_ASPECT_MASK          0x0060   // pixel aspect of the display
#define VF_ASPECT_1_2           0x0020
#define VF_BUFFERS_SPRITERAM    0x0100   // buffered copies of sprite RAM are kept
#define VF_DIRECT_RGB           0x0200   // direct-colour bitmap (15 or 32 bits) instead of pens

// Bits of MachineConfig::sound_flags.
#define SF_STEREO               0x0001

// CpuConfig::cpu_type: the core number in the low byte, flags in bits 8-15.
#define CPU_FLAG_AUDIO          0x8000   // an audio CPU: suspended while sound is off
#define CPU_TYPE_FLAGS_MASK     0xff00

#define MAX_CPU                 8
#define MAX_SOUND               5
#define MAX_MEMORY_REGIONS      32
#define MAX_GFX_SETS            32

typedef int (*FrameInterruptFn)(void);

// One processor of a machine configuration.
struct CpuConfig {
    u32 cpu_type;                       // core number | flags; 0 ends the CPU list
    int clock;                          // Hz
    const MemoryReadEntry *read_map;
    const MemoryWriteEntry *write_map;
    const PortReadEntry *port_read_map;      // null = none
    const PortWriteEntry *port_write_map;    // null = none
    FrameInterruptFn frame_interrupt;   // null = none
    int frame_interrupts;               // per frame; 0 or less = none
    FrameInterruptFn timer_interrupt;   // null = none
    int timer_interrupt_rate;           // 0 none; 1-49999 per second; 50000 and up: period in ns
    void *reset_argument;               // passed to the core's reset at every reset
};

// One sound chip entry; a sound_type of 0 ends the list.
struct SoundConfig {
    int sound_type;
    const void *sound_params;
};

// The static description of a board.
struct MachineConfig {
    CpuConfig cpus[MAX_CPU];
    float frame_rate;                   // frames per second
    int vblank_duration;                // microseconds
    int slices_per_frame;               // below 1 counts as 1
    void (*on_machine_reset)(void);     // every machine reset, before the CPUs are reset
    int screen_width, screen_height;    // game coordinates, before orientation
    ClipRect initial_visible_area;
    const GfxSetDecodeEntry *gfx_decode_list;   // ended by region -1; null = none
    u32 total_colors;
    u32 colortable_length;
    void (*on_palette_init)(u8 *palette, u16 *colortable, const u8 *color_prom);
    u32 video_flags;
    void (*on_frame_end)(void);
    int (*on_video_start)(void);        // nonzero = failure
    void (*on_video_stop)(void);
    void (*on_video_update)(PixelBitmap *bitmap, int full_refresh);   // required
    u32 sound_flags;
    u32 reserved[3];
    SoundConfig sound_chips[MAX_SOUND];
    void (*on_nvram)(FakeFileHandle *file, int write);   // null = no NVRAM
};

// The static record of one game.
struct DriverEntry {
    const char *source_path;
    const DriverEntry *parent;          // placeholder_driver when the game has no parent
    const char *name;                   // short name: command line and file names
    const char *description;
    const char *year;
    const char *manufacturer;
    const MachineConfig *config;
    const InputPortTemplate *input_template;   // null = no input ports
    void (*on_game_init)(void);         // once per run, after the memory system is built
    const RomModule *roms;              // null = no ROMs
    u32 flags;
};

// The running machine: one static record for the whole run.
struct MachineInstance {
    MemoryRegion regions[MAX_MEMORY_REGIONS];
    GfxSet *gfx_sets[MAX_GFX_SETS];
    PixelBitmap *screen_bitmap;
    ClipRect visible_area;              // game coordinates
    u32 *pens;                          // pen per palette colour
    u16 *driver_colortable;             // colour table as the palette hook filled it
    u32 *pen_colortable;                // colour table mapped to pens
    const DriverEntry *driver;
    const MachineConfig *config;
    int color_depth;                    // 8, 15, 16 or 32
    int sample_rate;                    // Hz; 0 = sound off
    SampleSet *sample_set;
    InputPort *input_ports;
    InputPort *input_ports_default;
    int orientation;                    // ORIENT_* bits used for drawing
    GfxSet *ui_font;
    int ui_char_width, ui_char_height;
    int ui_left, ui_top, ui_width, ui_height;
    int ui_text_orientation;
    ClipRect screen_visible_area;       // visible area in screen-bitmap coordinates
    PixelBitmap *debugger_bitmap;
    u32 *debugger_pens;
    u32 *debugger_colortable;
    GfxSet *debugger_font;
};

extern MachineInstance *Machine;

// The game records this program carries, ended by a null pointer.
extern const DriverEntry *driver_table[];

// The parent of every game that has none; it is not listed in driver_table.
extern const DriverEntry placeholder_driver;
