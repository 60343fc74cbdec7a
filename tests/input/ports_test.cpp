// Input ports: Dozerod's template built and its ports at rest and per key, the vblank bit, the
// frame update's coins and lockouts, impulses, toggles, reset keys and joystick masking, the
// port-list limits and the input log's hooks.
#include <string>
#include <vector>

#include "romset/romload.h"
#include "core/coreopts.h"
#include "fakes/fake_log.h"
#include "input/input_support.h"
#include "core/run.h"

using namespace input_test;

namespace {

using Ports = InputTest;

std::vector<InputCode> seq_of(const InputCode *seq) {
    std::vector<InputCode> out;
    for (int i = 0; i < SEQ_MAX && seq[i] != SEQ_NONE; i++) out.push_back(seq[i]);
    return out;
}

// The entry of the live array with this type word (the n-th of them).
InputPort *entry_of(u32 type, int n = 0) {
    for (InputPort *e = Machine->input_ports; (e->type & 0xff) != IPT_END; e++)
        if (e->type == type && n-- == 0) return e;
    return nullptr;
}

TEST_F(Ports, DozerodsTemplateBecomesEntries) {
    // 58 rows: four analog rows count twice, the extension rows not at all.
    int entries = 0;
    while ((Machine->input_ports[entries].type & 0xff) != IPT_END) entries++;
    EXPECT_EQ(entries, 56);

    const InputPort *track_y = Machine->input_ports + 1;
    EXPECT_EQ(track_y->type, 0x1fu);
    EXPECT_EQ((track_y + 1)->type, 0x00081436u);
    EXPECT_STREQ(input_port_label(track_y), "Track Y");
    EXPECT_STREQ(input_port_label(track_y + 1), "Track Y");
    EXPECT_EQ(seq_of(input_port_active_sequence(track_y)), (std::vector<InputCode>{KEYCODE_UP, SEQ_OR, joycode_up(1)}));
    EXPECT_EQ(seq_of(input_port_active_sequence(track_y + 1)),
              (std::vector<InputCode>{KEYCODE_DOWN, SEQ_OR, joycode_down(1)}));   // the increasing key
    EXPECT_STREQ(input_port_label(entry_of(0x1000f)), "P2 Button 1");
    EXPECT_EQ(seq_of(input_port_active_sequence(entry_of(0x1000f))),
              (std::vector<InputCode>{KEYCODE_A, SEQ_OR, joycode_button(2, 1)}));
    EXPECT_STREQ(input_port_label(entry_of(50)), "Coinage");
    EXPECT_EQ(input_port_label(Machine->input_ports), nullptr);
    EXPECT_TRUE(seq_of(input_port_active_sequence(entry_of(50))).empty());

    // The service mode switch takes F2 from its extension row; its settings keep none.
    const InputPort *service = entry_of(0x00200032);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(seq_of(service->seq), (std::vector<InputCode>{KEYCODE_F2}));
    EXPECT_EQ((service + 1)->type, 51u);
    EXPECT_EQ((service + 1)->seq[0], InputCode(SEQ_NONE));

    // Type searches match the type and the player: type 80 finds "Save State".
    EXPECT_EQ(seq_of(input_type_default_sequence(80)), (std::vector<InputCode>{KEYCODE_F7, KEYCODE_LSHIFT}));
    EXPECT_EQ(seq_of(input_type_default_sequence(IPT_BUTTON1 | IPF_PLAYER3)),
              (std::vector<InputCode>{KEYCODE_RCONTROL, SEQ_OR, joycode_button(3, 1)}));
    EXPECT_TRUE(seq_of(input_type_default_sequence(25)).empty());
    EXPECT_EQ(default_input_table[DEFAULT_INPUT_ROWS - 1].type, u32(IPT_END));
    EXPECT_STREQ(default_input_table[174].name, "UNKNOWN");
    EXPECT_STREQ(default_input_table[109].name, "P4 Auto Release <Y/N>");
    EXPECT_STREQ(default_input_table[173].name, "AD Stick Y 4");
}

TEST_F(Ports, DozerodsPortsAtRestAndPerKey) {
    frame();
    EXPECT_EQ(port(4), 0xff);
    EXPECT_EQ(port(5), 0xcf);   // coins, starts and the unknown bits high; 1 coin/1 credit
    EXPECT_EQ(port(6), 0x05);   // 10000 points, 3 lives
    EXPECT_EQ(port(7), 0x7f);   // service mode off, not in the vblank

    struct Case {
        int scan;
        int port;
        u8 value;
    } cases[] = {
        {SC_LCTRL, 4, 0xfe}, {SC_A, 4, 0xfd}, {SC_5, 5, 0xce}, {SC_1, 5, 0xcb}, {SC_9, 7, 0x3f},
    };
    for (const Case &c : cases) {
        key(c.scan, true);
        frame();
        EXPECT_EQ(port(c.port), c.value) << c.scan;
        key(c.scan, false);
        frame();
        EXPECT_EQ(port(c.port), c.port == 5 ? 0xcf : (c.port == 4 ? 0xff : 0x7f)) << c.scan;
    }
}

TEST_F(Ports, TheVblankBitIsSetFromTheStartOfTheVblankToItsEnd) {
    settle();
    input_ports_frame_update();
    EXPECT_EQ(port(7), 0xff);
    input_ports_end_of_vblank();
    EXPECT_EQ(port(7), 0x7f);

    machine_config.vblank_duration = 0;
    input_ports_frame_update();
    EXPECT_TRUE(fakes::logged("Warning: you are using IPT_VBLANK with vblank_duration = 0."));
}

TEST_F(Ports, TheServiceSwitchTogglesOncePerPressAndStays) {
    InputPort *service = entry_of(0x00200032);
    for (int press = 1; press <= 3; press++) {
        key(SC_F2, true);
        for (int held = 0; held < 3; held++) {
            frame();
            EXPECT_EQ(port(7) & 0x20, press % 2 ? 0x00 : 0x20) << press;
        }
        key(SC_F2, false);
        frame();
        EXPECT_EQ(port(7) & 0x20, press % 2 ? 0x00 : 0x20) << press;
    }
    EXPECT_EQ(service->default_value, 0x0000);
}

const InputPortTemplate impulse_ports[] = {
    {0, 0, IPT_PORT, nullptr},
    {0x01, 0xff, IPT_COIN1 | IPF_IMPULSE | 3 << 8, IP_NAME_DEFAULT},
    {0x02, 0xff, IPT_COIN2 | IPF_IMPULSE, IP_NAME_DEFAULT},   // length 0
    {0x04, 0xff, IPT_BUTTON1 | IPF_CPU_RESET, IP_NAME_DEFAULT},
    {0, 0, IPT_END, nullptr},
};

TEST_F(Ports, ImpulsesRunTheirLengthOncePerPress) {
    use_template(impulse_ports);
    key(SC_5, true);
    std::vector<int> pressed;
    for (int f = 0; f < 6; f++) {
        frame();
        pressed.push_back(!(port(0) & 0x01));
    }
    EXPECT_EQ(pressed, (std::vector<int>{1, 1, 1, 0, 0, 0}));   // held longer than its length
    key(SC_5, false);
    frame();
    key(SC_5, true);
    frame();
    EXPECT_EQ(port(0) & 0x01, 0);   // a new press

    key(SC_6, true);
    frame();
    EXPECT_EQ(port(0) & 0x02, 0x02);
    EXPECT_TRUE(fakes::logged("error in input port definition: IPF_IMPULSE with length = 0\n"));
}

TEST_F(Ports, ALockedOutCoinIsNotPressedAndItsImpulseDoesNotRun) {
    use_template(impulse_ports);
    coin_lockout[0] = 1;
    key(SC_5, true);
    frame();
    EXPECT_EQ(port(0) & 0x01, 0x01);
    coin_lockout[0] = 0;
    frame();   // the press counts from when the lockout ends
    EXPECT_EQ(port(0) & 0x01, 0x00);
}

TEST_F(Ports, TheResetKeyPulsesCpu0OncePerPressButNotDuringPlayback) {
    use_template(impulse_ports);
    key(SC_LCTRL, true);
    frame();
    frame();
    EXPECT_EQ(reset_pulses, 1);
    EXPECT_EQ(port(0) & 0x04, 0);
    key(SC_LCTRL, false);
    frame();
    EXPECT_EQ(reset_pulses, 1);

    // During playback the played-back values decide; the live key does nothing.
    FakeFileHandle *playing = reinterpret_cast<FakeFileHandle *>(this);
    input_playback_file = playing;
    static u16 played = 0xff;
    input_log_frame_hook = [](u16 values[MAX_INPUT_PORTS]) { values[0] = played; };
    key(SC_LCTRL, true);
    frame();
    EXPECT_EQ(reset_pulses, 1);
    key(SC_LCTRL, false);
    played = 0xfb;   // the log holds the reset key pressed
    frame();
    frame();
    EXPECT_EQ(reset_pulses, 2);
    EXPECT_EQ(port(0), 0xfb);
    input_playback_file = nullptr;
}

const InputPortTemplate stick_ports[] = {
    {0, 0, IPT_PORT, nullptr},
    {0x01, 0x00, IPT_JOYSTICK_UP, IP_NAME_DEFAULT},
    {0x02, 0x00, IPT_JOYSTICK_DOWN, IP_NAME_DEFAULT},
    {0x04, 0x00, IPT_JOYSTICK_LEFT, IP_NAME_DEFAULT},
    {0x08, 0x00, IPT_JOYSTICK_RIGHT, IP_NAME_DEFAULT},
    {0, 0, IPT_PORT, nullptr},
    {0x01, 0x00, IPT_JOYSTICK_UP | IPF_FOUR_WAY | IPF_PLAYER2, IP_NAME_DEFAULT},
    {0x02, 0x00, IPT_JOYSTICK_DOWN | IPF_FOUR_WAY | IPF_PLAYER2, IP_NAME_DEFAULT},
    {0x04, 0x00, IPT_JOYSTICK_LEFT | IPF_FOUR_WAY | IPF_PLAYER2, IP_NAME_DEFAULT},
    {0x08, 0x00, IPT_JOYSTICK_RIGHT | IPF_FOUR_WAY | IPF_PLAYER2, IP_NAME_DEFAULT},
    {0, 0, IPT_END, nullptr},
};

TEST_F(Ports, OppositeDirectionsCancelAndFourWayKeepsTheFirst) {
    use_template(stick_ports);
    key(SC_LEFT, true);
    key(SC_RIGHT, true);
    frame();
    EXPECT_EQ(port(0), 0x00);
    key(SC_RIGHT, false);
    frame();
    EXPECT_EQ(port(0), 0x04);
    key(SC_UP, true);   // an 8-way stick takes the diagonal
    frame();
    EXPECT_EQ(port(0), 0x05);

    // Player 2's 4-way stick: R is up, D is left. Up held, then left added: up stays, left masked.
    key(0x13, true);
    frame();
    key(SC_D, true);
    frame();
    EXPECT_EQ(port(1), 0x01);
    key(0x13, false);
    frame();
    frame();
    EXPECT_EQ(port(1), 0x04);
}

TEST_F(Ports, PortListLimitsAndDefinitionErrors) {
    // 22 ports of one bit each: ports 20 and 21 are never computed.
    std::vector<InputPortTemplate> many;
    for (int p = 0; p < 22; p++) {
        many.push_back({0, 0, IPT_PORT, nullptr});
        many.push_back({0x01, 0x01, IPT_UNKNOWN, IP_NAME_DEFAULT});
    }
    many.push_back({0, 0, IPT_END, nullptr});
    use_template(many.data());
    frame();
    EXPECT_EQ(input_port_value(19), 1);
    EXPECT_EQ(input_port_value(20), 0);
    EXPECT_EQ(input_port_value(21), 0);

    // The state per entry is sized from the list: 1500 buttons in one port.
    std::vector<InputPortTemplate> wide = {{0, 0, IPT_PORT, nullptr}};
    for (int i = 0; i < 1500; i++) wide.push_back({0x01, 0x00, IPT_BUTTON1, IP_NAME_DEFAULT});
    wide.push_back({0, 0, IPT_END, nullptr});
    use_template(wide.data());
    key(SC_LCTRL, true);
    frame();
    EXPECT_EQ(input_port_value(0), 0);   // 1500 inversions of bit 0

    const InputPortTemplate no_start[] = {
        {0x01, 0x01, IPT_UNKNOWN, IP_NAME_DEFAULT},
        {0, 0, IPT_END, nullptr},
    };
    use_template(no_start);
    frame();
    EXPECT_TRUE(fakes::logged("Error in InputPort definition: expecting PORT_START\n"));
    EXPECT_EQ(input_port_value(0), 0);

    use_template(nullptr);
    frame();   // a driver without ports
    EXPECT_EQ(input_port_value(0), 0);
    EXPECT_EQ(input_port_value(-1), 0);
    EXPECT_EQ(input_port_value(20), 0);
}

TEST_F(Ports, TheLogHooksSeeEveryFrameAndAnalogRead) {
    static std::vector<u16> frames, reads;
    frames.clear();
    reads.clear();
    input_log_frame_hook = [](u16 values[MAX_INPUT_PORTS]) { frames.push_back(values[4]); };
    input_log_analog_hook = [](u16 *value) {
        reads.push_back(*value);
        *value = 0x42;   // a played-back value replaces the computed one
    };
    key(SC_LCTRL, true);
    frame();
    EXPECT_EQ(frames, (std::vector<u16>{0x00fe}));
    EXPECT_EQ(input_port_byte_handler_0(0), 0x42);
    EXPECT_EQ(reads.size(), 1u);
    EXPECT_EQ(input_port_byte_handler_4(0), 0xfe);   // no analog entry: no log
    EXPECT_EQ(input_port_word_handler_4(0, 0), 0x00fe);
    EXPECT_EQ(reads.size(), 1u);
}

TEST_F(Ports, CheatOnlyAndDisabledEntriesHaveNoSequence) {
    const InputPortTemplate flagged[] = {
        {0, 0, IPT_PORT, nullptr},
        {0x01, 0x00, IPT_BUTTON1 | IPF_CHEAT_ONLY, IP_NAME_DEFAULT},
        {0x02, 0x00, IPT_BUTTON1 | IPF_DISABLED, IP_NAME_DEFAULT},
        {0x04, 0x00, IPT_BUTTON1, IP_NAME_DEFAULT},
        {0x08, 0x00, IPT_BUTTON2, IP_NAME_DEFAULT},   // given "same as previous" below
        {0, 0, IPT_END, nullptr},
    };
    use_template(flagged);
    sequence_set_one(Machine->input_ports[4].seq, SEQ_SAME_AS_PREVIOUS);
    key(SC_LCTRL, true);
    frame();
    EXPECT_EQ(port(0), 0x0c);
    core_options.cheat = 1;
    frame();
    EXPECT_EQ(port(0), 0x0d);
}

}  // namespace
