// Serial EEPROM: one store of 2^n cells of up to 16 bits, reached through a data-in line, a clock
// line, a reset line and a data-out line. The driver's interface gives the command set as strings
// of the characters 0 and 1; bits shifted in on rising clock edges are compared with them after
// each bit, and a complete command is carried out at once. A read turns the chip to sending: each
// further clock edge moves the next data bit to the output line.
//
// A driver calls serial_eeprom_setup at machine set-up and keeps the cells across runs through
// serial_eeprom_load, serial_eeprom_save and serial_eeprom_set_data from its NVRAM hook; the file
// holds the cells as they lie in memory (16-bit cells high byte first). An interface whose store
// does not fit the 1024-byte store, or whose cells are not 1 to 16 bits wide, is refused: the
// chip then stays inert until a set-up succeeds.
#pragma once
#include "core/types.h"

struct FakeFileHandle;

#define EEPROM_STORE_SIZE 1024

struct EepromInterface {
    int address_width;          // the store has 2^address_width cells
    int data_width;             // bits per cell: 16 stores two bytes per cell, 1-15 one byte
    const char *cmd_read;       // then address_width address bits; null: no such command
    const char *cmd_write;      // then address_width address bits and data_width data bits
    const char *cmd_erase;      // then address_width address bits
    const char *cmd_lock;
    const char *cmd_unlock;     // when present, the chip starts locked
    int multi_read;             // non-zero: a read goes on to the next cell (wrapping)
};

void serial_eeprom_setup(const EepromInterface *intf);
void serial_eeprom_write_bit(int value);
int serial_eeprom_read_bit(void);
// 0 low, any other value high; 3 (a pulse) is a rising edge whatever the previous state.
void serial_eeprom_set_clock_line(int state);
void serial_eeprom_set_reset_line(int state);

// The store's used size from or to an open file (the chip neither opens nor closes it).
void serial_eeprom_load(FakeFileHandle *file);
void serial_eeprom_save(FakeFileHandle *file);
// Copies length bytes (at most the store's 1024) to the start of the store.
void serial_eeprom_set_data(const u8 *data, int length);
