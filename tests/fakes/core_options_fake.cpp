// The core options record for tests that do not build the OS layer's option front end.
#include "core/coreopts.h"

CoreOptions core_options;
