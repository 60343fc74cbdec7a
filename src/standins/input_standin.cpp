// Stand-in for the input system until it is built; this file is replaced then. The input-code
// table cannot be built, so a machine does not start; no ports are built and no configuration
// file is read or written.
#include "input.h"
#include "osdepend.h"

int code_init(void) {
    error_log_printf("code_init: the input system is not available in this build\n");
    return 1;
}
void code_exit(void) {}
int code_poll_any(void) { return CODE_NONE; }
int code_is_down(int) { return 0; }
InputPort *input_ports_build(const InputPortTemplate *) { return nullptr; }
void input_ports_dispose(InputPort *) {}
void input_ports_frame_update(void) {}
void input_ports_end_of_vblank(void) {}
int game_config_load(void) { return 0; }
void game_config_save(void) {}
