// A copy of Dozerod's input-port template rows (58 rows: four trackball axes, the buttons, coins
// and starts, the DIP switches, service mode on F2, service 1 and the vblank bit).
#pragma once
#include "input.h"

namespace input_test {
extern const InputPortTemplate dozerod_ports[];
}
