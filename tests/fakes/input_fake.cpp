// Recording fakes of the input system.
#include <cstdlib>

#include "fakes/fake_log.h"
#include "input/input.h"

// Replaces the input system by functions that pass their names to fakes::call, so a test can see
// what was called. A true answer from fakes::call becomes 1 from code_init and null from
// input_ports_build. The ports that input_ports_build allocates go back to input_ports_dispose.
int code_init(void) { return fakes::call("code_init") ? 1 : 0; }
void code_exit(void) { fakes::call("code_exit"); }
int code_poll_any(void) { fakes::call("code_poll_any"); return SEQ_NONE; }
int code_is_down(int) { fakes::call("code_is_down"); return 0; }

InputPort *input_ports_build(const InputPortTemplate *templates) {
    if (fakes::call("input_ports_build"))
        return nullptr;
    int rows = 0;
    while (templates[rows].type != IPT_END)
        rows++;
    // The extra element is for the IPT_END row, which the loop copies too: two ports before the
    // end give rows = 2 and three elements. If calloc fails, the loop is skipped and null is
    // returned.
    InputPort *ports = static_cast<InputPort *>(calloc(static_cast<size_t>(rows) + 1, sizeof(InputPort)));
    for (int i = 0; ports && i <= rows; i++) {
        ports[i].mask = templates[i].mask;
        ports[i].default_value = templates[i].default_value;
        ports[i].type = templates[i].type;
        ports[i].name = templates[i].name;
    }
    return ports;
}

void input_ports_dispose(InputPort *ports) {
    // A null pointer is accepted but leaves no record.
    if (ports)
        fakes::call("input_ports_dispose");
    free(ports);
}

void input_ports_frame_update(void) { fakes::call("input_ports_frame_update"); }
void input_ports_end_of_vblank(void) { fakes::call("input_ports_end_of_vblank"); }
int game_config_load(void) { fakes::call("game_config_load"); return fakes::game_config_load_result; }
void game_config_save(void) { fakes::call("game_config_save"); }
