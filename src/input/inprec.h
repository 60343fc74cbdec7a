// The input log: recording the port values the emulated machine sees, and playing them back.
// After the 32-byte header (written and read by the option front end) the log is a stream of
// big-endian u16 values: 20 after every frame update (init, each reset, each vblank start) and
// one for every read of an analog port, in the order they happen.
#pragma once
#include "input/inptport.h"

// Points the input system's log hooks at the recorder and player when the run has a record or
// playback file (input_record_file, input_playback_file), else clears them. Called before the
// first frame update of a run.
void input_log_install(void);

// The hooks themselves: replace the values from the playback log while it lasts, then record
// them. A failed write stops the recording (logged, and said once on standard error).
void input_log_frame(u16 values[MAX_INPUT_PORTS]);
void input_log_analog(u16 *value);

// 1 once a write failure has stopped this run's recording.
int input_log_record_failed(void);
