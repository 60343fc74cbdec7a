// The input log over the real file layer: a digital machine's frame blocks (init, reset and every
// frame), a crafted log that forces the port values and the reset key and then hands over to the
// live inputs, also when it ends inside a value; analog reads; recording during playback; empty
// and failing files.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "romset/romload.h"
#include "fakes/fake_log.h"
#include "oslayer/fileio.h"
#include "input/inprec.h"
#include "input/input_support.h"
#include "core/run.h"

using namespace input_test;

namespace {

std::vector<u8> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &path, const std::vector<u8> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two digital ports: a coin, a reset key and a button in port 0, a button in port 1.
const InputPortTemplate digital_ports[] = {
    {0, 0, IPT_PORT, nullptr},
    {0x01, 0x01, IPT_COIN1, IP_NAME_DEFAULT},
    {0x04, 0x04, IPT_BUTTON1 | IPF_CPU_RESET, IP_NAME_DEFAULT},
    {0x08, 0x08, IPT_BUTTON2, IP_NAME_DEFAULT},
    {0, 0, IPT_PORT, nullptr},
    {0x01, 0x01, IPT_BUTTON3, IP_NAME_DEFAULT},
    {0, 0, IPT_END, nullptr},
};

// A frame block of 20 big-endian values: the given ones first, zeros after.
std::vector<u8> block(std::vector<u16> values) {
    values.resize(MAX_INPUT_PORTS, 0);
    std::vector<u8> out;
    for (u16 v : values) {
        out.push_back(static_cast<u8>(v >> 8));
        out.push_back(static_cast<u8>(v));
    }
    return out;
}

std::vector<u8> operator+(std::vector<u8> a, const std::vector<u8> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class InputLog : public InputTest {
  protected:
    std::string folder;
    void SetUp() override {
        InputTest::SetUp();
        folder = temp_folder();
        std::free(input_directory);
        input_directory = strdup(folder.c_str());
        std::free(cfg_directory);
        cfg_directory = strdup((folder + "/cfg").c_str());
        stat_cache_flush();
    }
    void TearDown() override {
        close_files();
        InputTest::TearDown();
    }
    void close_files() {
        if (input_record_file) osd_file_close(input_record_file);
        if (input_playback_file) osd_file_close(input_playback_file);
        input_record_file = input_playback_file = nullptr;
    }
    std::string path(const char *name) const { return folder + "/" + name + ".inp"; }
    void record(const char *name) {
        input_record_file = osd_fopen(name, nullptr, FT_INPUT_LOG, 1);
        ASSERT_NE(input_record_file, nullptr);
    }
    void play(const char *name, const std::vector<u8> &bytes) {
        write_bytes(path(name), bytes);
        stat_cache_flush();
        input_playback_file = osd_fopen(name, nullptr, FT_INPUT_LOG, 0);
        ASSERT_NE(input_playback_file, nullptr);
    }
};

TEST_F(InputLog, ADigitalMachineRecordsOneBlockAtInitEachResetAndEachFrame) {
    use_template(digital_ports);
    record("run");
    game_config_load();        // init: the first block
    key(SC_LCTRL, true);       // button 1
    frame();
    key(SC_LCTRL, false);
    settle();
    input_ports_frame_update();   // a machine reset recomputes the ports: one more block
    frame();
    close_files();

    const std::vector<u8> log = read_bytes(path("run"));
    ASSERT_EQ(log.size(), 4u * 40u);
    EXPECT_EQ(log, block({0x0d, 0x01}) + block({0x09, 0x01}) + block({0x0d, 0x01}) + block({0x0d, 0x01}));
}

TEST_F(InputLog, ACraftedLogForcesThePortsAndItsResetKeyUntilItEndsInsideAValue) {
    use_template(digital_ports);
    std::vector<u8> log = block({0x0d, 0x00}) + block({0x09, 0x00}) + block({0x09, 0x00}) + block({0x0d, 0x00});
    log.insert(log.end(), {0x12, 0x34, 0x56});   // port 0 of the last block, half of port 1
    play("crafted", log);

    key(SC_LCTRL, true);   // the live reset key does nothing during playback
    settle();
    game_config_load();
    EXPECT_EQ(port(0), 0x0d);
    EXPECT_EQ(port(1), 0x00);
    EXPECT_EQ(reset_pulses, 0);
    key(SC_LCTRL, false);
    frame();               // pressed in the log: one pulse
    EXPECT_EQ(reset_pulses, 1);
    frame();               // still held: none
    frame();
    EXPECT_EQ(reset_pulses, 1);
    EXPECT_EQ(port(0), 0x0d);

    frame();               // the log ends inside port 1: it and the rest stay live
    EXPECT_EQ(input_port_value(0), 0x1234);
    EXPECT_EQ(port(1), 0x01);
    key(SC_LALT, true);    // button 2, live from here on
    frame();
    EXPECT_EQ(port(0), 0x05);
    EXPECT_EQ(port(1), 0x01);
}

TEST_F(InputLog, AnalogReadsAddOneValueEachAndPlayBackInOrder) {
    // Dozerod's template: port 0 is a trackball.
    record("analog");
    game_config_load();
    const u16 first = input_port_value(0);
    input_port_value(0);
    close_files();
    const std::vector<u8> log = read_bytes(path("analog"));
    ASSERT_EQ(log.size(), 40u + 4u);
    EXPECT_EQ(log[40], first >> 8);
    EXPECT_EQ(log[41], first & 0xff);

    std::vector<u8> crafted = block({});
    crafted.insert(crafted.end(), {0xab, 0xcd, 0x01});   // one whole value, then a lone byte
    play("analog2", crafted);
    game_config_load();
    EXPECT_EQ(input_port_value(0), 0xabcd);
    EXPECT_EQ(input_port_value(0) & 0xff, first & 0xff);   // the log ended: the live trackball
}

TEST_F(InputLog, RecordingDuringPlaybackWritesThePlayedValues) {
    use_template(digital_ports);
    const std::vector<u8> log = block({0x0d, 0x01}) + block({0x09, 0x00}) + block({0x7f, 0x1});
    play("first", log);
    record("second");
    key(SC_LALT, true);   // live input that the played values replace
    settle();
    game_config_load();
    frame();
    frame();
    close_files();
    EXPECT_EQ(read_bytes(path("second")), log);
}

TEST_F(InputLog, AnEmptyLogLeavesTheLiveInputs) {
    use_template(digital_ports);
    play("empty", {});
    game_config_load();
    key(SC_LALT, true);
    frame();
    EXPECT_EQ(port(0), 0x05);
    EXPECT_EQ(port(1), 0x01);
}

TEST_F(InputLog, AFailedWriteStopsTheRecordingOnceAndTheGameGoesOn) {
    use_template(digital_ports);
    write_bytes(path("full"), {});
    stat_cache_flush();
    // A handle that cannot be written (an in-memory read handle), like a full disk.
    input_record_file = osd_fopen("full", nullptr, FT_INPUT_LOG, 0);
    ASSERT_NE(input_record_file, nullptr);
    testing::internal::CaptureStderr();
    game_config_load();
    frame();
    frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(input_log_record_failed(), 1);
    EXPECT_NE(err.find("recording stopped"), std::string::npos);
    EXPECT_EQ(err.find("recording stopped"), err.rfind("recording stopped"));   // said once
    int logged = 0;
    for (const std::string &line : fakes::log_lines) logged += line.find("write failed") != std::string::npos;
    EXPECT_EQ(logged, 1);
    key(SC_LALT, true);
    frame();
    EXPECT_EQ(port(0), 0x05);   // the game still runs on live input

    // A new run starts recording afresh.
    close_files();
    record("next");
    game_config_load();
    EXPECT_EQ(input_log_record_failed(), 0);
}

TEST_F(InputLog, WithoutFilesTheHooksAreCleared) {
    input_log_frame_hook = input_log_frame;
    game_config_load();
    EXPECT_EQ(input_log_frame_hook, nullptr);
    EXPECT_EQ(input_log_analog_hook, nullptr);
}

}  // namespace
