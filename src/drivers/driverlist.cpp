// The driver list: every game record this program carries.
#include "core/driver.h"
#include "drivers/dozerod.h"

const DriverEntry placeholder_driver = {
    "src/drivers/driverlist.cpp",    // source_path
    nullptr,           // parent
    "",                // name
    nullptr,           // description
    nullptr,           // year
    nullptr,           // manufacturer
    nullptr,           // config
    nullptr,           // input_template
    nullptr,           // on_game_init
    nullptr,           // roms
    DF_PLACEHOLDER,    // flags
};

// Game records are added here, before the null entry that ends the list.
const DriverEntry *driver_table[] = {
    &driver_dozerod,
    nullptr,
};
