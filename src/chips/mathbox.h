// Math box: an arithmetic co-processor driven through 32 write addresses. Each write's address is
// a command: it loads a byte of one of sixteen 16-bit registers or runs a computation on them
// (fixed-point products of a rotation, a signed division, a bisection, a distance estimate); each
// command leaves a 16-bit result read back as two bytes. Computations finish within the write,
// so the status always reads done. No reset and no saved state: the registers live for the run.
#pragma once
#include "core/types.h"

// Memory handlers: the write's offset is the command (0-31; higher offsets do nothing).
void math_box_command_write(u32 offset, u32 data);
int math_box_status_read(u32 offset);
int math_box_result_lo_read(u32 offset);
int math_box_result_hi_read(u32 offset);
