// A driver list of test games (no machine behind them) for the program's command-line tests.
#include "core/driver.h"

// Supplies driver_table, a null-terminated list of five made-up games, each pointing to a parent
// entry. Four have this placeholder as parent, while bravoj names bravo, which makes it a clone.
// The placeholder carries DF_PLACEHOLDER and is not in the table itself.
const DriverEntry placeholder_driver = {
    "src/drivers/driverlist.cpp", nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, DF_PLACEHOLDER,
};

// The braces zero every field first, so only the frame rate and the vector flag differ from
// raster_config.
static MachineConfig make_vector_config() {
    MachineConfig config{};
    config.frame_rate = 60;
    config.video_flags = VF_VECTOR;
    return config;
}
static const MachineConfig vector_config = make_vector_config();
static const MachineConfig raster_config = {};

static const DriverEntry driver_alpha = {
    "src/drivers/alpha.c", &placeholder_driver, "alpha", "Alpha Fighter", "1981", "Tarvo",
    &raster_config, nullptr, nullptr, nullptr, 0,
};
static const DriverEntry driver_bravo = {
    "src/drivers/bravo.c", &placeholder_driver, "bravo", "Bravo Racer", "1982", "Tarvo",
    &raster_config, nullptr, nullptr, nullptr, 0,
};
static const DriverEntry driver_bravoj = {
    "src/drivers/bravo.c", &driver_bravo, "bravoj", "Bravo Racer (Japan)", "1982", "Tarvo",
    &raster_config, nullptr, nullptr, nullptr, 0,
};
static const DriverEntry driver_vecgame = {
    "src/drivers/vecgame.c", &placeholder_driver, "vecgame", "Vector Storm", "1980", "Tarvo",
    &vector_config, nullptr, nullptr, nullptr, 0,
};
static const DriverEntry driver_charlie = {
    "src/drivers/charlie.c", &placeholder_driver, "charlie", "Charlie Chopper", "1983", "Tarvo",
    &raster_config, nullptr, nullptr, nullptr, 0,
};

// The null entry ends the list. vecgame stands before charlie, so the order is not alphabetical.
const DriverEntry *driver_table[] = {
    &driver_alpha, &driver_bravo, &driver_bravoj, &driver_vecgame, &driver_charlie, nullptr,
};
