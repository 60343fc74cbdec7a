// Electronic volume control.
#include "chips/volume.h"

#include "core/types.h"

namespace {

// Turns control and gain bytes into one of 66 attenuation steps per channel and tells the driver
// when a step changes. Writes and reset line changes only edit the stored bytes; update_levels
// then derives each channel's step and calls volume_changed for those that differ. The percent and
// dB readers look up that stored step. volume_control_start must come first, because the other
// entry points do nothing until a chip has an interface.
constexpr int LEVEL_MUTED = 65;
constexpr int LEVEL_MINUS_32_DB = 64;

// 100 x 10^(-k / 40) rounded down, as listed (k = 40 is exactly 10); 65 is muted.
const int level_percent[66] = {
    100, 94, 89, 84, 79, 74, 70, 66, 63, 59, 56, 53, 50, 47, 44, 42, 39, 37, 35, 33, 31, 29,
    28, 26, 25, 23, 22, 21, 19, 18, 17, 16, 15, 14, 14, 13, 12, 11, 11, 10, 10, 9, 8, 8,
    7, 7, 7, 6, 6, 5, 5, 5, 5, 4, 4, 4, 3, 3, 3, 3, 3, 2, 2, 2, 2, 0,
};

// The interface pointer is kept, not copied, so the driver's struct must outlive the chip's use;
// null marks a chip not started.
struct VolumeControlState {
    const VolumeControlInterface *interface;
    int level_index[4];
    int selected;
    u8 gain[4];
    u8 control[4];
    u8 reset_line;
};

VolumeControlState volume_chips[VOLUME_CONTROL_MAX_CHIPS];

VolumeControlState *started(int chip)
{
    if (chip < 0 || chip >= VOLUME_CONTROL_MAX_CHIPS || !volume_chips[chip].interface)
        return nullptr;
    return &volume_chips[chip];
}

float level_db(int k) { return k == LEVEL_MUTED ? -256.0f : -0.5f * (float)k; }

void update_levels(VolumeControlState &v)
{
    for (int ch = 0; ch < 4; ch++) {
        int control = v.control[ch];
        int index;
        // Mute beats the fixed -32 dB, which beats the fixed 0 dB; only then does the gain byte
        // count, inverted: 0x3F gives step 0 and 0x33 gives 12, which is -6 dB or 50 percent.
        if (!(control & 0x04))
            index = LEVEL_MUTED;
        else if (control & 0x10)
            index = LEVEL_MINUS_32_DB;
        else if (control & 0x08)
            index = 0;
        else
            index = v.gain[ch] ^ 0x3F;
        if (index != v.level_index[ch]) {
            v.level_index[ch] = index;
            v.interface->volume_changed(ch, level_percent[index]);
        }
    }
}

}  // namespace

void volume_control_start(int chip, const VolumeControlInterface *intf)
{
    if (chip < 0 || chip >= VOLUME_CONTROL_MAX_CHIPS || !intf || !intf->volume_changed)
        return;
    volume_chips[chip].interface = intf;
    // Step 0 of a zeroed record already means 0 dB, so a first start makes no volume_changed call.
    volume_control_reset_line(chip, 0);
    volume_control_reset_line(chip, 1);
}

void volume_control_reset_line(int chip, int level)
{
    VolumeControlState *v = started(chip);
    if (!v)
        return;
    v->reset_line = (u8)(level != 0);
    if (level == 0) {
        for (int ch = 0; ch < 4; ch++) {
            v->gain[ch] = 0x3F;
            v->control[ch] = (u8)(4 + ch);
        }
    }
    update_levels(*v);
}

void volume_control_write(int chip, int data, int select)
{
    VolumeControlState *v = started(chip);
    if (!v || v->reset_line == 0)
        return;
    if (select) {
        v->selected = data & 3;
        v->control[v->selected] = (u8)(data & 0x1F);
    } else {
        v->gain[v->selected & 3] = (u8)(data & 0x3F);
    }
    update_levels(*v);
}

int volume_control_gain_percent(int chip, int channel)
{
    VolumeControlState *v = started(chip);
    if (!v || channel < 0 || channel > 3)
        return 0;
    return level_percent[v->level_index[channel]];
}

float volume_control_gain_db(int chip, int channel)
{
    VolumeControlState *v = started(chip);
    if (!v || channel < 0 || channel > 3)
        return 0.0f;
    return level_db(v->level_index[channel]);
}
