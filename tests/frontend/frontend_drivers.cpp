// The driver list of the front-end tests: a copy of Dozerod's records, a fixture game with
// Dozerod's ROM list names and sizes whose set lies in tests/fixtures/frontend/roms (CRCs from
// its make_fixtures.py), clones of it, sets that audit as best available, bad and empty, and
// games that exercise the lists (vector, vertical, not working, quoted texts).
#include <cstdint>

#include "romset/romload.h"
#include "core/driver.h"
#include "frontend/dozerod_records.h"
#include "input/input.h"

// Supplies the game table that the front-end tests search by name. Each record joins a
// configuration, an optional port table and a ROM list, and names its parent: a clone points at
// another game's record, while the rest point at this placeholder. The listing and data-file code
// follow that link for merge names and for the parent's history text. Many expected strings in the
// tests are derived from these values, so an edit here usually needs one there.
const DriverEntry placeholder_driver = {
    "src/drivers/driverlist.cpp", nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, DF_PLACEHOLDER,
};

// An address that equals neither nullptr nor a real string, to be compared and not read. The cast
// is not allowed in constant expressions, so a port table that uses it can be const but not
// constexpr.
#define DEFAULT_NAME reinterpret_cast<const char *>(~uintptr_t(0))

// ---- the fixture game and its clones ----
static const RomModule dozefix_rom[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("dozfnla.bin", 0xa000, 0x1000, 0x2ed5abb3)
    ROM_LOAD("dozfnlb.bin", 0xb000, 0x1000, 0x0f24d70c)
    ROM_LOAD("dozfnlc.bin", 0xc000, 0x1000, 0xf23fb27c)
    ROM_LOAD("dozfnld.bin", 0xd000, 0x1000, 0xaa2b01d6)
    ROM_LOAD("dozfnle.bin", 0xe000, 0x1000, 0x316250f3)
    ROM_LOAD("dozfnlf.bin", 0xf000, 0x1000, 0xc85cded2)
    ROM_REGION(0x4000, REGION_GFX1, 0)
    ROM_LOAD("dozpix0.bin", 0x0000, 0x1000, 0x898419d7)
    ROM_LOAD("dozpix1.bin", 0x1000, 0x1000, 0x50eaf081)
    ROM_LOAD("dozpix2.bin", 0x2000, 0x1000, 0x148ecae0)
    ROM_LOAD("dozpix3.bin", 0x3000, 0x1000, 0x50fdfc75)
    ROM_REGION(0x1800, REGION_PROMS, 0)
    ROM_LOAD("dozrprom.bin", 0x0000, 0x0800, 0x60d18dfe)
    ROM_LOAD("dozgprom.bin", 0x0800, 0x0800, 0xc28f2451)
    ROM_LOAD("dozbprom.bin", 0x1000, 0x0800, 0x62cae6cd)
    ROM_END
};

// Its own dozfnla.bin (found in its folder) and dozpix0 under another name (found by CRC in the
// parent's zip); everything else shared.
static const RomModule dozefixj_rom[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("dozfnla.bin", 0xa000, 0x1000, 0xece95b37)
    ROM_LOAD("dozfnlb.bin", 0xb000, 0x1000, 0x0f24d70c)
    ROM_LOAD("dozfnlc.bin", 0xc000, 0x1000, 0xf23fb27c)
    ROM_LOAD("dozfnld.bin", 0xd000, 0x1000, 0xaa2b01d6)
    ROM_LOAD("dozfnle.bin", 0xe000, 0x1000, 0x316250f3)
    ROM_LOAD("dozfnlf.bin", 0xf000, 0x1000, 0xc85cded2)
    ROM_REGION(0x4000, REGION_GFX1, 0)
    ROM_LOAD("dozpix0j.bin", 0x0000, 0x1000, 0x898419d7)
    ROM_LOAD("dozpix1.bin", 0x1000, 0x1000, 0x50eaf081)
    ROM_LOAD("dozpix2.bin", 0x2000, 0x1000, 0x148ecae0)
    ROM_LOAD("dozpix3.bin", 0x3000, 0x1000, 0x50fdfc75)
    ROM_REGION(0x1800, REGION_PROMS, 0)
    ROM_LOAD("dozrprom.bin", 0x0000, 0x0800, 0x60d18dfe)
    ROM_LOAD("dozgprom.bin", 0x0800, 0x0800, 0xc28f2451)
    ROM_LOAD("dozbprom.bin", 0x1000, 0x0800, 0x62cae6cd)
    ROM_END
};

// A bootleg whose own program ROM is nowhere.
static const RomModule dozefixb_rom[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("dozfnlab.bin", 0xa000, 0x1000, 0x0badf00d)
    ROM_LOAD("dozfnlb.bin", 0xb000, 0x1000, 0x0f24d70c)
    ROM_END
};

// ---- sets rated best available, bad and empty ----
static const RomModule bestset_rom[] = {
    ROM_REGION(0x100, REGION_CPU1, 0)
    ROM_LOAD("nodump.bin", 0x00, 16, 0)
    ROM_LOAD("redump.bin", 0x10, 16, ~0x5a99d18eu)
    ROM_LOAD("missing0.bin", 0x20, 16, 0)
    ROM_END
};

// The entries lie end to end at 0x00, 0x20 and 0x30 and stay inside the 0x100-byte region. The
// data-file tests also use this game as one with no parent to fall back on.
static const RomModule badset_rom[] = {
    ROM_REGION(0x100, REGION_CPU1, 0)
    ROM_LOAD("short.bin", 0x00, 32, 0x87cba1b2)
    ROM_LOAD("wrong.bin", 0x20, 16, 0x811999e8)
    ROM_LOAD("gone.bin", 0x30, 16, 0x600df00d)
    ROM_END
};

static const RomModule emptyset_rom[] = {
    ROM_REGION(0x100, REGION_CPU1, 0)
    ROM_LOAD("empty1.bin", 0x00, 16, 0x11111111)
    ROM_LOAD("empty2.bin", 0x10, 16, 0x22222222)
    ROM_END
};

// ---- games for the lists ----
static const RomModule vecgame_rom[] = {
    ROM_REGION(0x1000, 0xa5, 0x30)
    ROM_LOAD("vec.bin", 0x000, 32, 0)
    ROM_LOAD("", 0x100, 16, 0xdeadbeef)
    ROM_END
};

// vg1.bin is one file loaded in two pieces, 0x800 bytes at 0 and 0x800 more at 0x8000. The listing
// adds them up and prints a single line with size 4096 and the first offset.
static const RomModule vertgame_rom[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("vg1.bin", 0x0000, 0x800, 0x12345678)
    ROM_CONTINUE(0x8000, 0x800)
    ROM_REGION(0x100, REGION_USER1, ROMREGION_DISPOSE)
    ROM_LOAD("vg2.bin", 0x00, 0x100, 0x9abcdef0)
    ROM_END
};

// Three merge cases against vertgame. vg1a.bin has the CRC of the parent's vg1.bin, so it merges
// under that name. vg2.bin shares only the name: its inverted CRC is listed as 6543210f and gets
// no merge. vg3.bin has no counterpart at all.
static const RomModule vertgamea_rom[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("vg1a.bin", 0x0000, 0x1000, 0x12345678)
    ROM_REGION(0x100, REGION_USER1, ROMREGION_DISPOSE)
    ROM_LOAD("vg2.bin", 0x00, 0x100, ~0x9abcdef0u)
    ROM_LOAD("vg3.bin", 0x00, 0x100, 0x0fedcba9)
    ROM_END
};

// A 4-way joystick, then a dial whose key delta of 10 sets the player bits of its extension
// row; buttons, coins, service and tilt; a switch without a matching default and one whose
// settings follow an extension row.
static const InputPortTemplate vertgame_input_ports[] = {
    {0, 0, 2, nullptr},
    {0x01, 0xffff, 3 | 0x80000, DEFAULT_NAME},
    {0x02, 0xffff, 17, DEFAULT_NAME},
    {0x04, 0xffff, 15 | 0x10000, DEFAULT_NAME},
    {0x08, 0xffff, 40, DEFAULT_NAME},
    {0x10, 0xffff, 48, DEFAULT_NAME},
    {0x20, 0xffff, 49, DEFAULT_NAME},
    {0, 0, 2, nullptr},
    {0xff, 0x00, 28, DEFAULT_NAME},
    {0x00, 0xff, 54 | 20 << 8 | 10 << 16, DEFAULT_NAME},
    {0, 0, 2, nullptr},
    {0x03, 0x0002, 50, "Flip \"Screen\""},
    {0x00, 0x0000, 51, "Off"},
    {0x00, 0x0001, 51, "On"},
    {0x04, 0x0004, 50, "Demo"},
    {0x2e, 0x8000, 54, nullptr},
    {0x00, 0x0000, 51, "Off"},
    {0x00, 0x0004, 51, "On"},
    {0, 0, 1, nullptr},
};

// Starts from Dozerod's values and overrides some of them, so anything not set here, such as the
// first CPU and the 60 Hz frame rate, follows dozerod_config_values().
static constexpr MachineConfig make_vertical_config() {
    MachineConfig c = dozerod_config_values();
    // The flag shares the field with the CPU type: the listing still names type 1 as M6809 and
    // adds "flags audio".
    c.cpus[1].cpu_type = 1 | CPU_FLAG_AUDIO;
    c.cpus[1].clock = 1000000;
    // Inclusive bounds: 224 columns by 256 rows. The games using this are ROT90, and the listing
    // swaps the two, giving x 256 y 224.
    c.initial_visible_area = ClipRect{16, 239, 0, 255};
    c.total_colors = 32;
    // Gives "channels 2" although the configuration has no sound chip.
    c.sound_flags = SF_STEREO;
    return c;
}
static constexpr MachineConfig vertical_config = make_vertical_config();

// With VF_VECTOR the listing prints "screen vector" and leaves out x and y, so the visible area
// inherited from Dozerod does not show.
static constexpr MachineConfig make_vector_config() {
    MachineConfig c = dozerod_config_values();
    c.video_flags = VF_VECTOR;
    c.frame_rate = 40.0f;
    c.total_colors = 256;
    return c;
}
static constexpr MachineConfig vector_config = make_vector_config();

static const DriverEntry driver_dozefix = {
    "src/drivers/fixture.c", &placeholder_driver, "dozefix", "Dozerod Fixture", "1983", "Tarvo",
    &dozerod_config_copy, dozerod_input_ports_copy, nullptr, dozefix_rom, DF_IMPERFECT_COLORS,
};
// Clones point at the parent's record, which therefore has to be defined above them.
static const DriverEntry driver_dozefixj = {
    "src/drivers/fixture.c", &driver_dozefix, "dozefixj", "Dozerod Fixture (Japan)", "1983", "Tarvo",
    &dozerod_config_copy, dozerod_input_ports_copy, nullptr, dozefixj_rom, 0,
};
static const DriverEntry driver_dozefixb = {
    "src/drivers/fixture.c", &driver_dozefix, "dozefixb", "Dozerod Fixture (bootleg)", "1984", "bootleg",
    &dozerod_config_copy, dozerod_input_ports_copy, nullptr, dozefixb_rom, DF_PROTECTION_MISSING,
};
static const DriverEntry driver_bestset = {
    "src/drivers/sets.c", &placeholder_driver, "bestset", "Best Set", "1984", "Tarvo",
    &dozerod_config_copy, nullptr, nullptr, bestset_rom, DF_NO_SOUND,
};
static const DriverEntry driver_badset = {
    "src/drivers/sets.c", &placeholder_driver, "badset", "The Bad Set", "1985", "Tarvo",
    &dozerod_config_copy, nullptr, nullptr, badset_rom, DF_IMPERFECT_SOUND,
};
static const DriverEntry driver_emptyset = {
    "src/drivers/sets.c", &placeholder_driver, "emptyset", "Empty(ish) Set (prototype)", "1985", "Tarvo",
    &dozerod_config_copy, nullptr, nullptr, emptyset_rom, DF_NO_COCKTAIL,
};
// The listing leaves out the year line for "198?". The null port table gives "players 0", and
// DF_WRONG_COLORS gives "color preliminary". In the maker's name \xe9 must stay last or be
// followed by a character that is not a hex digit, since the escape would swallow it.
static const DriverEntry driver_vecgame = {
    "vec.c", &placeholder_driver, "vecgame", "The Vector \"Storm\" (Rev 2)", "198?", "Tarvo Caf\xe9",
    &vector_config, nullptr, nullptr, vecgame_rom, DF_WRONG_COLORS,
};
// ROT90 makes the orientation vertical, DF_NOT_WORKING the status preliminary and DF_NEEDS_16BIT
// the colordeep 16.
static const DriverEntry driver_vertgame = {
    "src/drivers/vertical.c", &placeholder_driver, "vertgame", "Vertical Game", "1982", "Tarvo",
    &vertical_config, vertgame_input_ports, nullptr, vertgame_rom, ROT90 | DF_NOT_WORKING | DF_NEEDS_16BIT,
};
// Carries ROT90 alone and is listed as good with colordeep 8: the parent's flags are not taken
// over.
static const DriverEntry driver_vertgamea = {
    "src/drivers/vertical.c", &driver_vertgame, "vertgamea", "Vertical Game (set 2)", "1982", "Tarvo",
    &vertical_config, vertgame_input_ports, nullptr, vertgamea_rom, ROT90,
};

// The null pointer ends the table. The data-file tests also depend on which names are absent:
// "unknown1" and "nogame" must not become games here, because bestset and dozefixb get entries of
// their own only while the names before them on the key line are unknown.
const DriverEntry *driver_table[] = {
    &dozerod_records_copy, &driver_dozefix, &driver_dozefixj, &driver_dozefixb, &driver_bestset, &driver_badset,
    &driver_emptyset,      &driver_vecgame, &driver_vertgame, &driver_vertgamea, nullptr,
};
