// The save-state registry: ordering, duplicates, instance range, callbacks and the signature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_log.h"
#include "core/state.h"

namespace {

// CRC-32 (reflected polynomial 0xEDB88320), written out here so that the signature is checked
// against an independent computation.
u32 reference_crc32(const std::vector<u8> &bytes) {
    u32 crc = 0xffffffffu;
    for (u8 b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

void put_text(std::vector<u8> *out, const char *text) {
    while (*text)
        out->push_back(static_cast<u8>(*text++));
    out->push_back(0);
}

void put_item(std::vector<u8> *out, const char *name, u8 type, u32 count) {
    put_text(out, name);
    out->push_back(type);
    for (int i = 0; i < 4; i++)
        out->push_back(static_cast<u8>(count >> (8 * i)));
}

std::vector<std::string> item_names(const char *module, int instance) {
    std::vector<std::string> names;
    for (SaveStateItem *item = state_module_lookup(module)->instances[instance]; item; item = item->next)
        names.push_back(item->name);
    return names;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::reset();
        state_registry_clear();
    }
    void TearDown() override { state_registry_clear(); }
};

u8 bytes[16];
u16 words[4];
int one_int;
double doubles[2];

TEST_F(Registry, ModulesAndItemsAreSortedByName) {
    state_save_add_u8("m6809", 0, "b", bytes, 1);
    state_save_add_u8("cpu", 0, "b", bytes, 1);
    state_save_add_u8("memory", 0, "b", bytes, 1);
    state_save_add_u8("cpu", 0, "a", bytes, 1);
    state_save_add_u8("cpu", 0, "c", bytes, 1);
    std::vector<std::string> modules;
    for (SaveStateModule *m = state_registry_modules(); m; m = m->next)
        modules.push_back(m->name);
    EXPECT_EQ((std::vector<std::string>{"cpu", "m6809", "memory"}), modules);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), item_names("cpu", 0));
}

TEST_F(Registry, EachAddFunctionRegistersItsType) {
    s8 i8v[2];
    s16 i16v[2];
    s32 i32v[2];
    u32 u32v[2];
    state_save_select_tag(3);
    state_save_add_i8("t", 0, "0", i8v, 2);
    state_save_add_u8("t", 0, "1", bytes, 2);
    state_save_add_i16("t", 0, "2", i16v, 2);
    state_save_add_u16("t", 0, "3", words, 2);
    state_save_add_i32("t", 0, "4", i32v, 2);
    state_save_add_u32("t", 0, "5", u32v, 2);
    state_save_add_int("t", 0, "6", &one_int);
    state_save_add_double("t", 0, "7", doubles, 2);
    int expected = 0;
    for (SaveStateItem *item = state_module_lookup("t")->instances[0]; item; item = item->next, expected++) {
        EXPECT_EQ(expected, item->type);
        EXPECT_EQ(expected == 6 ? 1u : 2u, item->count);
        EXPECT_EQ(3, item->tag);
    }
    EXPECT_EQ(8, expected);
}

TEST_F(Registry, DuplicatesAreLoggedAndTheFirstStays) {
    state_save_add_u8("video", 0, "ram", bytes, 4);
    state_save_add_u8("video", 1, "ram", bytes + 8, 4);   // another instance: no duplicate
    EXPECT_TRUE(fakes::log_lines.empty());
    state_save_add_u8("video", 0, "ram", bytes + 4, 8);
    ASSERT_EQ(1u, fakes::log_lines.size());
    EXPECT_EQ("Duplicate save state registration entry (video, 0, ram)\n", fakes::log_lines[0]);
    SaveStateItem *item = state_module_lookup("video")->instances[0];
    EXPECT_EQ(bytes, item->data);
    EXPECT_EQ(4u, item->count);
    EXPECT_EQ(nullptr, item->next);
}

TEST_F(Registry, InstanceOutsideTheListsIsRefused) {
    for (int instance : {-1, 25, 1000}) {
        fakes::log_lines.clear();
        u32 before = state_registry_signature();
        state_save_add_u8("chip", instance, "reg", bytes, 1);
        EXPECT_EQ(before, state_registry_signature()) << instance;
        EXPECT_TRUE(fakes::logged("out of range")) << instance;
    }
    state_save_add_u8("chip", 24, "reg", bytes, 1);
    EXPECT_EQ((std::vector<std::string>{"reg"}), item_names("chip", 24));
}

TEST_F(Registry, SignatureMatchesAnIndependentCrcOfTheLayout) {
    EXPECT_EQ(0u, state_registry_signature());   // CRC-32 of nothing

    state_save_add_u16("m6809", 0, "PC", words, 1);
    state_save_add_u8("cpu", 0, "irq enable", bytes, 8);
    state_save_add_int("cpu", 2, "count", &one_int);

    std::vector<u8> layout;
    put_text(&layout, "cpu");
    for (int i = 0; i < 25; i++) {
        layout.push_back(static_cast<u8>(i));
        if (i == 0)
            put_item(&layout, "irq enable", 1, 8);
        if (i == 2)
            put_item(&layout, "count", 6, 1);
    }
    put_text(&layout, "m6809");
    for (int i = 0; i < 25; i++) {
        layout.push_back(static_cast<u8>(i));
        if (i == 0)
            put_item(&layout, "PC", 3, 1);
    }
    u32 signature = state_registry_signature();
    EXPECT_EQ(reference_crc32(layout), signature);

    // Data pointers and tags do not enter it; items and counts do.
    state_registry_clear();
    state_save_select_tag(5);
    state_save_add_u16("m6809", 0, "PC", words + 1, 1);
    state_save_add_u8("cpu", 0, "irq enable", bytes + 3, 8);
    state_save_add_int("cpu", 2, "count", &one_int);
    EXPECT_EQ(signature, state_registry_signature());
    state_save_add_u8("cpu", 0, "more", bytes, 1);
    EXPECT_NE(signature, state_registry_signature());

    state_registry_clear();
    state_save_add_u16("m6809", 0, "PC", words, 2);
    state_save_add_u8("cpu", 0, "irq enable", bytes, 8);
    state_save_add_int("cpu", 2, "count", &one_int);
    EXPECT_NE(signature, state_registry_signature());
}

void hook_a(void) {}
void hook_b(void) {}

TEST_F(Registry, CallbackUnderTwoTagsIsAccepted) {
    state_save_select_tag(0);
    state_save_add_postload(hook_a);
    state_save_select_tag(1);
    state_save_add_postload(hook_a);
    state_save_add_postload(hook_b);
    state_save_add_presave(hook_a);   // the pre-save list is separate
    EXPECT_TRUE(fakes::log_lines.empty());
}

TEST_F(Registry, SameCallbackTwiceUnderOneTagEndsTheProgram) {
    EXPECT_EXIT(
        {
            state_save_select_tag(1);
            state_save_add_postload(hook_a);
            state_save_add_postload(hook_a);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(Registry, ClearEmptiesEverythingAndResetsTheTag) {
    state_save_select_tag(4);
    state_save_add_u8("x", 0, "y", bytes, 1);
    state_save_add_postload(hook_a);
    state_registry_clear();
    EXPECT_EQ(nullptr, state_registry_modules());
    EXPECT_EQ(0, state_save_current_tag());
    EXPECT_EQ(0u, state_registry_signature());
    state_save_add_postload(hook_a);   // no duplicate after clearing
    EXPECT_TRUE(fakes::log_lines.empty());
}

}  // namespace
