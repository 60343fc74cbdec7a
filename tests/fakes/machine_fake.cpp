// The running-machine record for tests that do not build the game run sequence.
#include "core/driver.h"

static MachineInstance fake_machine_instance;
MachineInstance *Machine = &fake_machine_instance;
