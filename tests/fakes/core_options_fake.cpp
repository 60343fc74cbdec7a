// The core options record for tests that do not build the OS layer's option front end.
#include "coreopts.h"

CoreOptions core_options;
