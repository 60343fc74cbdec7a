// Dozerod's input-port template rows (58 rows: four trackball axes, the buttons, coins and starts,
// the DIP switches, service mode on F2, service 1 and the vblank bit): the rows of the copy of
// Dozerod's records that the front-end tests keep.
#pragma once
#include "frontend/dozerod_records.h"
#include "input/input.h"

namespace input_test {
inline const InputPortTemplate *const dozerod_ports = dozerod_input_ports_copy;
}
