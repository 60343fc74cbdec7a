// Serial EEPROM.
#include "chips/eeprom.h"

#include <cstring>

#include "oslayer/fileio.h"
#include "oslayer/osdepend.h"
#include "core/state.h"
#include "ui/usrintrf.h"

namespace {

// Simulates a serial EEPROM that is driven one line change at a time, with all its state in one
// static record. The data line is only latched; a rising clock edge while the reset line is 0
// either shifts the latched bit into a command buffer or, after a read command, moves the output
// word on by one bit. The buffer is compared with the interface's command strings after each bit,
// and a match acts on the store at once. Setup must succeed first, since the other entry points do
// nothing without an interface.
constexpr int SERIAL_BUFFER_SIZE = 40;          // 39 bits and the ending zero
constexpr int SERIAL_BITS_MAX = SERIAL_BUFFER_SIZE - 1;

struct EepromState {
    const EepromInterface *interface;   // null: not set up (or refused), the chip is inert
    u8 data[EEPROM_STORE_SIZE];
    u8 serial_buffer[SERIAL_BUFFER_SIZE];
    int clock_line;
    int reset_line;
    int locked;
    int serial_count;
    int latch;
    // Counts down by reads of the output line, not by time.
    int reset_delay;
    // Bits moved out of the current cell; it stops at data_width + 1.
    int clock_count;
    // The cell being sent, shifted left as it goes; the bit just above the cell's width is the one
    // on the output line.
    int data_bits;
    int address;
    int sending;
    int used_size;                      // bytes of the store the interface uses
};

EepromState eeprom;

// Six address bits give 63. Setup limits the store to 1024 bytes, so the width is at most 10 and
// the shift cannot overflow.
int address_mask(const EepromInterface &intf) { return (1 << intf.address_width) - 1; }

int cell_read(int address)
{
    if (eeprom.interface->data_width == 16)
        return eeprom.data[2 * address] * 256 + eeprom.data[2 * address + 1];
    return eeprom.data[address];
}

void cell_write(int address, int value)
{
    if (eeprom.interface->data_width == 16) {
        eeprom.data[2 * address] = (u8)(value >> 8);
        eeprom.data[2 * address + 1] = (u8)value;
    } else {
        eeprom.data[address] = (u8)value;
    }
}

// The serial count as a usable index: a loaded state may hold anything.
int bits_held()
{
    if (eeprom.serial_count < 0 || eeprom.serial_count > SERIAL_BITS_MAX)
        eeprom.serial_count = 0;
    return eeprom.serial_count;
}

// The command matches when the buffer holds exactly its text and `extra` more bits.
bool matches(const char *command, int extra, int *length)
{
    if (!command)
        return false;
    size_t c = strlen(command);
    // The length must be exact, so a command fires on its last bit and not before: a 3-character
    // command with 6 address bits matches at 9 bits. The extra bits are not compared; the caller
    // decodes them.
    if ((size_t)eeprom.serial_count != c + (size_t)extra)
        return false;
    if (memcmp(eeprom.serial_buffer, command, c) != 0)
        return false;
    *length = (int)c;
    return true;
}

// The first bit received is the highest: "101" gives 5.
int bits_value(int from, int count)
{
    int value = 0;
    for (int i = 0; i < count; i++)
        value = (value << 1) | (eeprom.serial_buffer[from + i] == '1' ? 1 : 0);
    return value;
}

// A 32-bit shift without a sign to overflow.
int shifted_in_one(int bits) { return (int)(((u32)bits << 1) | 1u); }

}  // namespace

static void serial_eeprom_shift_in(int bit)
{
    const EepromInterface &intf = *eeprom.interface;
    int count = bits_held();
    // A full buffer drops the new bit and stays full until the reset line is set, which empties
    // it.
    if (count >= SERIAL_BITS_MAX) {
        error_log_printf("error: EEPROM serial buffer overflow\n");
        return;
    }
    eeprom.serial_buffer[count] = bit ? '1' : '0';
    eeprom.serial_buffer[count + 1] = 0;
    eeprom.serial_count = count + 1;

    int aw = intf.address_width;
    int dw = intf.data_width;
    int c = 0;
    if (matches(intf.cmd_read, aw, &c)) {
        eeprom.address = bits_value(c, aw);
        // The cell is loaded unshifted, so its top bit reaches the output line only with the next
        // rising edge.
        eeprom.data_bits = cell_read(eeprom.address);
        eeprom.clock_count = 0;
        eeprom.sending = 1;
        eeprom.serial_count = 0;
        error_log_printf("EEPROM read %04x from address %02x\n", eeprom.data_bits, eeprom.address);
    } else if (matches(intf.cmd_erase, aw, &c)) {
        int address = bits_value(c, aw);
        error_log_printf("EEPROM erase address %02x\n", address);
        // A locked chip still consumes the command and empties the buffer; only the store is left
        // untouched.
        if (eeprom.locked)
            error_log_printf("Error: EEPROM is locked\n");
        else
            cell_write(address, 0);
        eeprom.serial_count = 0;
    } else if (matches(intf.cmd_write, aw + dw, &c)) {
        // The address comes first and the data after it: with a 3-character command, 6 address
        // bits and 16 data bits, the data starts at bit 9 and the command completes at 25.
        int address = bits_value(c, aw);
        int value = bits_value(c + aw, dw);
        error_log_printf("EEPROM write %04x to address %02x\n", value, address);
        if (eeprom.locked)
            error_log_printf("Error: EEPROM is locked\n");
        else
            cell_write(address, value);
        eeprom.serial_count = 0;
    } else if (matches(intf.cmd_lock, 0, &c)) {
        error_log_printf("EEPROM lock\n");
        eeprom.locked = 1;
        eeprom.serial_count = 0;
    } else if (matches(intf.cmd_unlock, 0, &c)) {
        error_log_printf("EEPROM unlock\n");
        eeprom.locked = 0;
        eeprom.serial_count = 0;
    }
}

void serial_eeprom_setup(const EepromInterface *intf)
{
    // Nothing is kept from an interface that is refused: the chip stays inert.
    eeprom.interface = nullptr;
    eeprom.sending = 0;
    if (!intf)
        return;
    if (intf->data_width < 1 || intf->data_width > 16) {
        error_log_printf("EEPROM cells of %d bits are not supported\n", intf->data_width);
        return;
    }
    // Cells x bytes per cell, in 64 bits: narrow cells take a whole byte each.
    u64 bytes_per_cell = intf->data_width == 16 ? 2 : 1;
    // The width is checked before it is used as a shift count. Six address bits with 16-bit cells
    // need 128 bytes; ten need 2048 and are refused, while ten with narrower cells fill the 1024
    // exactly.
    if (intf->address_width < 0 || intf->address_width > 32 ||
        (u64(1) << intf->address_width) * bytes_per_cell > EEPROM_STORE_SIZE) {
        ui_popup_text("EEPROM larger than eeprom allows");
        return;
    }
    // The pointer is kept, not a copy, so the interface must live as long as the chip is used.
    eeprom.interface = intf;
    eeprom.used_size = (int)((u64(1) << intf->address_width) * bytes_per_cell);
    memset(eeprom.data, 0xFF, (size_t)eeprom.used_size);
    eeprom.serial_count = 0;
    eeprom.serial_buffer[0] = 0;
    eeprom.latch = 0;
    // The chip starts held in reset, so clock edges do nothing until the driver sets this line to
    // 0. The clock starts high, so a first state of 1 is no edge.
    eeprom.reset_line = 1;
    eeprom.clock_line = 1;
    eeprom.address = 0;
    eeprom.sending = 0;
    eeprom.locked = intf->cmd_unlock ? 1 : 0;

    state_save_add_u8("eeprom", 0, "data", eeprom.data, EEPROM_STORE_SIZE);
    state_save_add_u8("eeprom", 0, "serial buffer", eeprom.serial_buffer, SERIAL_BUFFER_SIZE);
    state_save_add_int("eeprom", 0, "clock line", &eeprom.clock_line);
    state_save_add_int("eeprom", 0, "reset line", &eeprom.reset_line);
    state_save_add_int("eeprom", 0, "locked", &eeprom.locked);
    state_save_add_int("eeprom", 0, "serial count", &eeprom.serial_count);
    state_save_add_int("eeprom", 0, "latch", &eeprom.latch);
    state_save_add_int("eeprom", 0, "reset delay", &eeprom.reset_delay);
    state_save_add_int("eeprom", 0, "clock count", &eeprom.clock_count);
    state_save_add_int("eeprom", 0, "data bits", &eeprom.data_bits);
    state_save_add_int("eeprom", 0, "address", &eeprom.address);
}

void serial_eeprom_write_bit(int value)
{
    if (eeprom.interface)
        eeprom.latch = value;
}

int serial_eeprom_read_bit(void)
{
    if (!eeprom.interface)
        return 0;
    // For an 8-bit cell of A5 the word is first 0A5, with bit 8 at 0. One clock makes it 14B and
    // bit 8 is 1, the cell's top bit; the next makes it 297 and bit 8 is 0, the second bit.
    if (eeprom.sending)
        return (int)(((u32)eeprom.data_bits >> eeprom.interface->data_width) & 1);
    // After a reset the first five reads answer 0 and later ones 1, so a driver that polls for
    // ready sees a short wait.
    if (eeprom.reset_delay > 0) {
        eeprom.reset_delay--;
        return 0;   // busy
    }
    return 1;
}

void serial_eeprom_set_clock_line(int state)
{
    if (!eeprom.interface)
        return;
    const EepromInterface &intf = *eeprom.interface;
    bool rising = state == 3 || (state != 0 && eeprom.clock_line == 0);
    if (rising && eeprom.reset_line == 0) {
        if (eeprom.sending) {
            // Once the whole cell is out, the next edge loads the following cell and shifts it in
            // the same call, so its top bit comes with no gap. With 16-bit cells the 17th edge
            // does this.
            if (eeprom.clock_count == intf.data_width && intf.multi_read) {
                eeprom.address = (eeprom.address + 1) & address_mask(intf);
                eeprom.data_bits = cell_read(eeprom.address);
                eeprom.clock_count = 0;
                error_log_printf("EEPROM read %04x from address %02x\n", eeprom.data_bits, eeprom.address);
            }
            eeprom.data_bits = shifted_in_one(eeprom.data_bits);
            // Without multi_read the count passes data_width and stops, and the ones shifted in
            // from below keep the output at 1 after the last data bit.
            if (eeprom.clock_count <= intf.data_width)
                eeprom.clock_count++;
        } else {
            serial_eeprom_shift_in(eeprom.latch);
        }
    }
    // Remembered during reset too, so a clock already high when reset ends does not count as a new
    // edge.
    eeprom.clock_line = state;
}

void serial_eeprom_set_reset_line(int state)
{
    if (!eeprom.interface)
        return;
    eeprom.reset_line = state;
    // Setting the line drops a half-received command and ends a read in progress; setting it to 0
    // only lets clock edges through again.
    if (state) {
        int count = bits_held();
        if (count != 0)
            error_log_printf("EEPROM reset, buffer = %.*s\n", count, (const char *)eeprom.serial_buffer);
        eeprom.serial_count = 0;
        eeprom.sending = 0;
        eeprom.reset_delay = 5;
    }
}

void serial_eeprom_load(FakeFileHandle *file)
{
    if (eeprom.interface && file)
        osd_file_read(file, eeprom.data, eeprom.used_size);
}

void serial_eeprom_save(FakeFileHandle *file)
{
    if (eeprom.interface && file)
        osd_file_write(file, eeprom.data, eeprom.used_size);
}

void serial_eeprom_set_data(const u8 *data, int length)
{
    if (!eeprom.interface || !data || length <= 0)
        return;
    // The limit is the whole store and not used_size, so a longer block also fills bytes that no
    // cell of the interface reaches.
    memcpy(eeprom.data, data, (size_t)(length < EEPROM_STORE_SIZE ? length : EEPROM_STORE_SIZE));
}
