// The console's keyboard: a non-blocking test for a waiting key and a key read. Both work when
// standard input is a pipe or a file: a byte that arrived counts as a key, the end of the input
// counts as none.
#pragma once

// 1 when a key (a byte of input) is waiting, 0 otherwise; never blocks.
int console_key_waiting();
// Waits for one key and returns it (0-255); -1 at the end of the input.
int console_read_key();
// 1 once the end of the input has been seen (no key will ever come), 0 otherwise.
int console_input_ended();
// Reads keys from this file descriptor instead of standard input (for tests); forgets any
// byte held back and the end-of-input state.
void console_use_fd(int fd);
