// An empty driver list, for tests of the run sequence that build no real game driver.
#include "core/driver.h"

const DriverEntry placeholder_driver = {"src/drivers/driverlist.cpp", nullptr, "", nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, DF_PLACEHOLDER};
const DriverEntry *driver_table[] = {nullptr};
