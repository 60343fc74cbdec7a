// Input recording and playback. Every byte goes through the file layer one at a time, so a log
// held in memory (read from a zip) plays back as a host file does.
#include "input/inprec.h"

#include <cstdio>

#include "romset/romload.h"
#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "core/run.h"

namespace {

int record_failed;   // the recording stopped at a failed write

// The next big-endian u16 of the playback log; false (value untouched) when the log has fewer
// than two bytes left. A lone last byte is consumed and the value kept.
bool play_u16(u16 *value) {
    if (!input_playback_file) return false;
    u8 hi, lo;
    if (osd_file_read(input_playback_file, &hi, 1) != 1) return false;
    if (osd_file_read(input_playback_file, &lo, 1) != 1) return false;
    *value = static_cast<u16>((hi << 8) | lo);
    return true;
}

bool write_byte(u8 b) {
    if (osd_file_write(input_record_file, &b, 1) == 1 && !input_record_file->write_failed) return true;
    input_record_file->write_failed = true;
    return false;
}

void record_u16(u16 value) {
    if (!input_record_file || record_failed) return;
    if (write_byte(static_cast<u8>(value >> 8)) && write_byte(static_cast<u8>(value & 0xff))) return;
    // A full disk or a lost device: the log would be cut short behind a run that looks
    // recorded, so the recording stops here and says so; the game goes on.
    record_failed = 1;
    error_log_printf("Input recording: write failed, recording stopped\n");
    std::fprintf(stderr, "error: the input recording could not be written, recording stopped\n");
}

}  // namespace

void input_log_frame(u16 values[MAX_INPUT_PORTS]) {
    if (input_playback_file) {
        for (int p = 0; p < MAX_INPUT_PORTS; p++)
            if (!play_u16(&values[p])) break;   // the log ended: this port and the rest stay live
    }
    if (input_record_file)
        for (int p = 0; p < MAX_INPUT_PORTS; p++) record_u16(values[p]);
}

void input_log_analog(u16 *value) {
    if (input_playback_file) play_u16(value);
    if (input_record_file) record_u16(*value);
}

void input_log_install(void) {
    record_failed = 0;
    const bool active = input_record_file || input_playback_file;
    input_log_frame_hook = active ? input_log_frame : nullptr;
    input_log_analog_hook = active ? input_log_analog : nullptr;
}

int input_log_record_failed(void) { return record_failed; }
