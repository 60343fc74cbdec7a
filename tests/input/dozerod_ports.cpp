// A copy of Dozerod's input-port template rows, for the input tests and benchmarks.
#include "input/dozerod_ports.h"

namespace input_test {

// Lays out eight ports as one flat list: a type 2 row opens each port, and the type 1 row ends the
// list. Order carries the meaning. A row whose low type byte is 54 extends the row above it, so
// 0x00081436 packs 0x36 (54), 0x14 (20) and 0x08 (8) for its trackball axis. Type 51 rows are the
// choices of the switch before them, with mask 0 and their value in the second column. A switch's
// own second column picks the default: in port 6, 0x0001 selects 10000 points and 0x0004 selects 3
// lives, so the port rests at 0x05.
const InputPortTemplate dozerod_ports[] = {
    // Ports 0-3: the trackballs of players 1 and 2 (sensitivity 20, key delta 8, range 0-255).
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0000001f, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, 0x00081436, IP_NAME_DEFAULT},
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0040001e, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, 0x00081436, IP_NAME_DEFAULT},
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0001001f, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, 0x00081436, IP_NAME_DEFAULT},
    {0, 0, 2, nullptr},
    {0x00ff, 0x0000, 0x0041001e, IP_NAME_DEFAULT},
    {0x0000, 0x00ff, 0x00081436, IP_NAME_DEFAULT},
    // Port 4: the buttons.
    {0, 0, 2, nullptr},
    {0x01, 0xffff, 0x0000000f, IP_NAME_DEFAULT},
    {0x02, 0xffff, 0x0001000f, IP_NAME_DEFAULT},
    {0xfc, 0xffff, 0x00000035, IP_NAME_DEFAULT},
    // Port 5: coins, starts, coinage.
    {0, 0, 2, nullptr},
    {0x01, 0xffff, 40, IP_NAME_DEFAULT},
    {0x02, 0xffff, 41, IP_NAME_DEFAULT},
    {0x04, 0xffff, 36, IP_NAME_DEFAULT},
    {0x08, 0xffff, 37, IP_NAME_DEFAULT},
    {0x30, 0x0000, 50, "Coinage"},
    {0x00, 0x0020, 51, "2 Coins/1 Credit"},
    {0x00, 0x0000, 51, "1 Coin/1 Credit"},
    {0x00, 0x0010, 51, "1 Coin/2 Credits"},
    {0xc0, 0xffff, 53, IP_NAME_DEFAULT},
    // Port 6: DIP switches.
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
    // Port 7: service mode on F2 (a toggle), service 1, the vblank bit.
    {0, 0, 2, nullptr},
    {0x1f, 0xffff, 53, IP_NAME_DEFAULT},
    {0x20, 0x0020, 0x00200032, "Service Mode"},
    {0x2f, 0x8000, 54, nullptr},
    {0x00, 0x0020, 51, "Off"},
    {0x00, 0x0000, 51, "On"},
    {0x40, 0xffff, 44, IP_NAME_DEFAULT},
    {0x80, 0x0000, 52, IP_NAME_DEFAULT},
    {0, 0, 1, nullptr},
};

}  // namespace input_test
