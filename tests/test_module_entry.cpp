// The module as a host sees it: exports, default properties, creation and slot 0.
#include "EffectHost.h"
#include "ModulePath.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Answers the sample rate question with 44100 and returns 0 for anything else. It ignores the
// instance pointer, so both instances in ExpectEachInstanceGone can share it.
int __cdecl AnswerRate(void*, int code, int a, intptr_t)
{
    return code == host::kGetInfo && a == host::kInfoSampleRate ? 44100 : 0;
}

class ModuleEntry : public ::testing::Test {
protected:
    // Built with the fixture, so anew for each test. The tests assert Loaded() themselves before
    // they call through the function pointers.
    host::EffectModule module{MorvModulePath()};

    // The returned instance belongs to the caller, who ends it through unloadEffect or slot 0, but
    // not both.
    void* Load() { return module.loadEffect(reinterpret_cast<void*>(&AnswerRate), 0, nullptr); }
    static HWND PanelOf(void* effect) { return host::CallSlot<HWND>(effect, host::kSlotGetWindowHandle); }
    // The window class that the module's panels share, registered while one of them lives.
    bool PanelClassRegistered() const { return ::PanelClassRegistered(module.Handle()); }

    // Two instances destroyed one after the other by `destroy`: each takes its panel window
    // with it and leaves the other's, and the last one takes the window class too.
    template <class Destroy>
    void ExpectEachInstanceGone(Destroy destroy)
    {
        ASSERT_TRUE(module.Loaded());
        void* first = Load();
        void* second = Load();
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        // The handles are read while both instances live, because slots cannot be called on an
        // instance once it is destroyed.
        const HWND firstPanel = PanelOf(first);
        const HWND secondPanel = PanelOf(second);
        ASSERT_TRUE(IsWindow(firstPanel));
        ASSERT_TRUE(IsWindow(secondPanel));
        ASSERT_TRUE(PanelClassRegistered());

        // The older instance goes first, so the window class has to outlive the instance that was
        // created before the other.
        destroy(first);
        EXPECT_FALSE(IsWindow(firstPanel));
        EXPECT_TRUE(IsWindow(secondPanel));
        EXPECT_TRUE(PanelClassRegistered()) << "the other panel still uses the class";
        EXPECT_EQ(secondPanel, PanelOf(second));

        destroy(second);
        EXPECT_FALSE(IsWindow(secondPanel));
        EXPECT_FALSE(PanelClassRegistered()) << "the last panel unregisters the class";
    }
};

TEST_F(ModuleEntry, ExportsByNameAndOrdinal)
{
    ASSERT_TRUE(module.Loaded());
    // MAKEINTRESOURCEA puts the ordinal where the name pointer would go, so each pair looks up one
    // export in two ways and must get the same address.
    EXPECT_EQ(GetProcAddress(module.Handle(), MAKEINTRESOURCEA(1)),
              GetProcAddress(module.Handle(), "LoadEffect"));
    EXPECT_EQ(GetProcAddress(module.Handle(), MAKEINTRESOURCEA(2)),
              GetProcAddress(module.Handle(), "KYVELSDefProps"));
    EXPECT_EQ(GetProcAddress(module.Handle(), MAKEINTRESOURCEA(3)),
              GetProcAddress(module.Handle(), "UnLoadEffect"));
}

TEST_F(ModuleEntry, DefaultPropertiesWriteNameValueAndPins)
{
    ASSERT_TRUE(module.Loaded());
    char name[16];
    // The filler shows where the writing stops: the name takes exactly 12 bytes, "Morv" and eight
    // zeros, and byte 12 must still be 0x55.
    std::memset(name, 0x55, sizeof name);
    int value = 0;
    // The third element is a guard: two pins are written and the 7 behind them must survive.
    int pins[3] = {7, 7, 7};
    module.defProps(name, &value, pins);
    EXPECT_EQ(0, std::memcmp(name, "Morv\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(0x55, static_cast<unsigned char>(name[12]));
    EXPECT_EQ(75, value);
    EXPECT_EQ(1, pins[0]);
    EXPECT_EQ(1, pins[1]);
    EXPECT_EQ(7, pins[2]);
}

TEST_F(ModuleEntry, DefaultPropertiesWithoutPinPairWriteOnlyNameAndValue)
{
    ASSERT_TRUE(module.Loaded());
    // The members lie without padding, value at offset 12 and guard at 16, so a write past value
    // lands in guard and changes its 0x55555555 words.
    struct {
        char name[12];
        int value;
        int guard[4];
    } block;
    std::memset(&block, 0x55, sizeof block);
    module.defProps(block.name, &block.value, nullptr);
    EXPECT_EQ(0, std::memcmp(block.name, "Morv\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(75, block.value);
    for (int word : block.guard)
        EXPECT_EQ(0x55555555, word);
}

TEST_F(ModuleEntry, FirstRequestAsksForTheSampleRate)
{
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module);
    ASSERT_NE(nullptr, effect.Effect());
    ASSERT_FALSE(effect.requests.empty());
    const host::Request& first = effect.requests.front();
    EXPECT_EQ(host::kGetInfo, first.code);
    EXPECT_EQ(host::kInfoSampleRate, first.a);
    EXPECT_EQ(1, first.b);
    // The pointer passed to the host during construction must be the one the host holds
    // afterwards, or it could not match requests to instances.
    EXPECT_EQ(effect.Effect(), first.effect);
}

TEST_F(ModuleEntry, NameThroughSlotOneIsTwelveBytes)
{
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module);
    char name[16];
    std::memset(name, 0x55, sizeof name);
    effect.GetName(name);
    EXPECT_EQ(0, std::memcmp(name, "Morv\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(0x55, static_cast<unsigned char>(name[12]));
}

TEST_F(ModuleEntry, UnloadReturnsOneForNullAndLiveInstances)
{
    ASSERT_TRUE(module.Loaded());
    EXPECT_EQ(1, module.unloadEffect(nullptr));
    // With no instance created yet, loading the module alone must not have registered the class.
    EXPECT_FALSE(PanelClassRegistered());
    ExpectEachInstanceGone([this](void* effect) { EXPECT_EQ(1, module.unloadEffect(effect)); });
}

// Bit 0 of the flag asks MSVC's deleting destructor to free the memory as well, so the pointer is
// dead after the call.
TEST_F(ModuleEntry, SlotZeroDestroysWithFlagOne)
{
    // A host may call slot 0 itself, as MSVC's delete would.
    ExpectEachInstanceGone([](void* effect) { host::CallSlot<void*>(effect, host::kSlotDestroy, 1u); });
}

TEST_F(ModuleEntry, ManyInstancesLiveAtOnce)
{
    ASSERT_TRUE(module.Loaded());
    // A local, so the remaining instances are destroyed before the fixture's module.
    std::vector<std::unique_ptr<host::HostedEffect>> effects;
    for (int i = 0; i < 8; ++i)
        effects.push_back(std::make_unique<host::HostedEffect>(module));
    for (auto& effect : effects)
        EXPECT_EQ(host::kGetInfo, effect->requests.front().code);
    // Takes one from the middle and then the oldest. Six of the eight remain, and the last one
    // created must still answer.
    effects.erase(effects.begin() + 3);
    effects.erase(effects.begin());
    char name[12];
    effects.back()->GetName(name);
    EXPECT_STREQ("Morv", name);
}

}  // namespace
