// A copy of the Dozerod driver's static records (see dozerod_records.h).
#include "frontend/dozerod_records.h"

#include <cstdint>

#include "romset/romload.h"

// Holds constant data only: a machine configuration, an input-port table and a ROM list, which
// dozerod_records_copy ties together by pointer, plus the exact listing text expected for that
// record. The listing test writes the record out and compares the result with
// dozerod_listinfo_block, so a value that the listing prints has to change in both places. Fixture
// games in the test driver list share the configuration and the port table, so a change to those
// reaches their tests too.
#define DEFAULT_NAME reinterpret_cast<const char *>(~uintptr_t(0))

// constinit makes the build fail if dozerod_config_values() ever stops being a constant
// expression, so the records pointing here never depend on the start-up order of source files. The
// extern declaration in the header gives this const object external linkage.
constinit const MachineConfig dozerod_config_copy = dozerod_config_values();

// A {0, 0, 2, nullptr} row opens each port and the row with type 1 ends the table. A type 50 row
// carries a switch's mask, default and name, and the type 51 rows after it are its settings. The
// default is the setting whose second value equals that of the type 50 row: Lives has 0x0004,
// which picks "3". DEFAULT_NAME is an all-ones address used as a marker, not a string to read.
const InputPortTemplate dozerod_input_ports_copy[] = {
    // ports 0-3: the trackballs
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0000001f, DEFAULT_NAME},
    {0x0000, 0x00ff, 0x00081436, DEFAULT_NAME},
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0040001e, DEFAULT_NAME},
    {0x0000, 0x00ff, 0x00081436, DEFAULT_NAME},
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0001001f, DEFAULT_NAME},
    {0x0000, 0x00ff, 0x00081436, DEFAULT_NAME},
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0041001e, DEFAULT_NAME},
    {0x0000, 0x00ff, 0x00081436, DEFAULT_NAME},
    // port 4
    {0, 0, 2, nullptr},
    {0x01, 0xffff, 0x0000000f, DEFAULT_NAME},
    {0x02, 0xffff, 0x0001000f, DEFAULT_NAME},
    {0xfc, 0xffff, 0x00000035, DEFAULT_NAME},
    // port 5
    {0, 0, 2, nullptr},
    {0x01, 0xffff, 40, DEFAULT_NAME},
    {0x02, 0xffff, 41, DEFAULT_NAME},
    {0x04, 0xffff, 36, DEFAULT_NAME},
    {0x08, 0xffff, 37, DEFAULT_NAME},
    {0x30, 0x0000, 50, "Coinage"},
    {0x00, 0x0020, 51, "2 Coins/1 Credit"},
    {0x00, 0x0000, 51, "1 Coin/1 Credit"},
    {0x00, 0x0010, 51, "1 Coin/2 Credits"},
    {0xc0, 0xffff, 53, DEFAULT_NAME},
    // port 6: DIP switches
    {0, 0, 2, nullptr},
    {0x03, 0x0001, 50, "Bonus Life"},
    {0x00, 0x0000, 51, "8000 points"},
    {0x00, 0x0001, 51, "10000 points"},
    {0x00, 0x0002, 51, "12000 points"},
    {0x00, 0x0003, 51, "14000 points"},
    {0x0c, 0x0004, 50, "Lives"},
    {0x00, 0x0000, 51, "2"},
    {0x00, 0x0004, 51, "3"},
    {0x00, 0x0008, 51, "4"},
    {0x00, 0x000c, 51, "5"},
    {0x10, 0x0000, 50, "Free Play"},
    {0x00, 0x0000, 51, "Off"},
    {0x00, 0x0010, 51, "On"},
    {0x20, 0x0000, 50, "Cocktail"},
    {0x00, 0x0000, 51, "No"},
    {0x00, 0x0020, 51, "Yes"},
    {0x40, 0x0000, 50, "Reset Hall of Fame"},
    {0x00, 0x0000, 51, "No"},
    {0x00, 0x0040, 51, "Yes"},
    {0x80, 0x0000, 50, "Reset Game Data"},
    {0x00, 0x0000, 51, "No"},
    {0x00, 0x0080, 51, "Yes"},
    // port 7
    {0, 0, 2, nullptr},
    {0x1f, 0xffff, 53, DEFAULT_NAME},
    {0x20, 0x0020, 0x00200032, "Service Mode"},
    {0x2f, 0x8000, 54, nullptr},
    {0x00, 0x0020, 51, "Off"},
    {0x00, 0x0000, 51, "On"},
    {0x40, 0xffff, 44, DEFAULT_NAME},
    {0x80, 0x0000, 52, DEFAULT_NAME},
    {0, 0, 1, nullptr},
};
// Catches a lost or doubled row at build time: 12 trackball rows, 4, 10, 23 and 8 for ports 4 to
// 7, and the end row make 58. Values are not checked.
static_assert(sizeof dozerod_input_ports_copy / sizeof dozerod_input_ports_copy[0] == 58);

// The files fill their regions to the end: six of 0x1000 bytes from 0xa000 reach 0x10000, four
// make 0x4000 and three of 0x0800 make 0x1800. Users get a bare pointer without a count, so
// ROM_END must stay last.
const RomModule dozerod_rom_copy[] = {
    ROM_REGION(0x10000, REGION_CPU1, 0)
    ROM_LOAD("dozfnla.bin", 0xa000, 0x1000, 0x1c43539e)
    ROM_LOAD("dozfnlb.bin", 0xb000, 0x1000, 0xc48b91b8)
    ROM_LOAD("dozfnlc.bin", 0xc000, 0x1000, 0x6ad436dd)
    ROM_LOAD("dozfnld.bin", 0xd000, 0x1000, 0xf7188ddb)
    ROM_LOAD("dozfnle.bin", 0xe000, 0x1000, 0xd5330bee)
    ROM_LOAD("dozfnlf.bin", 0xf000, 0x1000, 0x695d16a3)
    ROM_REGION(0x4000, REGION_GFX1, 0)
    ROM_LOAD("dozpix0.bin", 0x0000, 0x1000, 0xe6ea15ae)
    ROM_LOAD("dozpix1.bin", 0x1000, 0x1000, 0xd722f459)
    ROM_LOAD("dozpix2.bin", 0x2000, 0x1000, 0x1e99143c)
    ROM_LOAD("dozpix3.bin", 0x3000, 0x1000, 0x274342a0)
    ROM_REGION(0x1800, REGION_PROMS, 0)
    ROM_LOAD("dozrprom.bin", 0x0000, 0x0800, 0xf28f87ed)
    ROM_LOAD("dozgprom.bin", 0x0800, 0x0800, 0x921b0328)
    ROM_LOAD("dozbprom.bin", 0x1000, 0x0800, 0x04350348)
    ROM_END
};

// The parent is placeholder_driver, so the block has no cloneof or romof line. Flags of 0 give the
// "good" ratings and colordeep 8.
const DriverEntry dozerod_records_copy = {
    "src/drivers/dozerod.cpp", &placeholder_driver, "dozerod", "Dozerod", "1983", "Tarvo",
    &dozerod_config_copy, dozerod_input_ports_copy, nullptr, dozerod_rom_copy, 0,
};

// Sizes are in decimal and offsets in hex without a prefix, so 0x1000 at 0xa000 reads "size 4096
// ... offs a000". The visible area has inclusive bounds: 0 to 239 gives y 240. The empty line at
// the end belongs to the block.
const char dozerod_listinfo_block[] =
    "game (\n"
    "\tname dozerod\n"
    "\tdescription \"Dozerod\"\n"
    "\tyear 1983\n"
    "\tmanufacturer \"Tarvo\"\n"
    "\trom ( name dozfnla.bin size 4096 crc 1c43539e region cpu1 offs a000 )\n"
    "\trom ( name dozfnlb.bin size 4096 crc c48b91b8 region cpu1 offs b000 )\n"
    "\trom ( name dozfnlc.bin size 4096 crc 6ad436dd region cpu1 offs c000 )\n"
    "\trom ( name dozfnld.bin size 4096 crc f7188ddb region cpu1 offs d000 )\n"
    "\trom ( name dozfnle.bin size 4096 crc d5330bee region cpu1 offs e000 )\n"
    "\trom ( name dozfnlf.bin size 4096 crc 695d16a3 region cpu1 offs f000 )\n"
    "\trom ( name dozpix0.bin size 4096 crc e6ea15ae region gfx1 offs 0 )\n"
    "\trom ( name dozpix1.bin size 4096 crc d722f459 region gfx1 offs 1000 )\n"
    "\trom ( name dozpix2.bin size 4096 crc 1e99143c region gfx1 offs 2000 )\n"
    "\trom ( name dozpix3.bin size 4096 crc 274342a0 region gfx1 offs 3000 )\n"
    "\trom ( name dozrprom.bin size 2048 crc f28f87ed region proms offs 0 )\n"
    "\trom ( name dozgprom.bin size 2048 crc 921b0328 region proms offs 800 )\n"
    "\trom ( name dozbprom.bin size 2048 crc 04350348 region proms offs 1000 )\n"
    "\tchip ( type cpu name M6809 clock 1250000 )\n"
    "\tvideo ( screen raster orientation horizontal x 256 y 240 colors 2048 freq 60.000000 )\n"
    "\tsound ( channels 0 )\n"
    "\tinput ( players 2 control trackball buttons 1 coins 2 )\n"
    "\tdipswitch ( name \"Coinage\" entry \"2 Coins/1 Credit\" entry \"1 Coin/1 Credit\" entry \"1 Coin/2 Credits\" "
    "default \"1 Coin/1 Credit\" )\n"
    "\tdipswitch ( name \"Bonus Life\" entry \"8000 points\" entry \"10000 points\" entry \"12000 points\" "
    "entry \"14000 points\" default \"10000 points\" )\n"
    "\tdipswitch ( name \"Lives\" entry \"2\" entry \"3\" entry \"4\" entry \"5\" default \"3\" )\n"
    "\tdipswitch ( name \"Free Play\" entry \"Off\" entry \"On\" default \"Off\" )\n"
    "\tdipswitch ( name \"Cocktail\" entry \"No\" entry \"Yes\" default \"No\" )\n"
    "\tdipswitch ( name \"Reset Hall of Fame\" entry \"No\" entry \"Yes\" default \"No\" )\n"
    "\tdipswitch ( name \"Reset Game Data\" entry \"No\" entry \"Yes\" default \"No\" )\n"
    "\tdipswitch ( name \"Service Mode\" )\n"
    "\tdriver ( status good color good sound good colordeep 8 )\n"
    ")\n"
    "\n";
