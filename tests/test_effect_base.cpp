// KYEffect's defaults and services, through the raw vtable as the host calls them.
#include "EffectHost.h"
#include "HostInterface.h"
#include "LocalEffect.h"
#include "ModuleFixture.h"
#include "PlugIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The text field takes a copy of the message while the call is still running, so a test can
// compare it after the sender has returned without following b again.
struct Seen {
    int code;
    int a;
    intptr_t b;
    std::string text;
};
// The list and the answer below are shared by the whole file. A test that counts calls has to
// clear the list first, and one that changes the answer has to put it back to 0.
std::vector<Seen> seen;
int answer = 0;

// Only HOST_MESSAGE carries a string in b. For the other codes b is a plain number, such as 12 in
// the slot 9 case, and reading it as a pointer would crash, so the code is tested before the cast.
int __cdecl Recorder(KYEffect*, int code, int a, intptr_t b)
{
    seen.push_back({code, a, b, code == HOST_MESSAGE ? reinterpret_cast<const char*>(b) : ""});
    return answer;
}

// The bare base, as a host would reach it.
class BareEffect final : public KYEffect {
public:
    // The context and the window handle are arbitrary marks. They are stored and compared, so 0x99
    // need not be a real window.
    BareEffect() : KYEffect(&Recorder, 0x1234, reinterpret_cast<HWND>(0x99)) {}
};

TEST(EffectBase, FieldsAtTheirThirtyTwoBitOffsets)
{
    // The first field sits at 4 because the virtual table pointer fills the first four bytes. From
    // 8 to 20 there is room for exactly three reserved words of four bytes.
    EXPECT_EQ(4u, offsetof(KYEffect, hostCallback));
    EXPECT_EQ(8u, offsetof(KYEffect, reserved0));
    EXPECT_EQ(20u, offsetof(KYEffect, baseFlag));
    EXPECT_EQ(24u, offsetof(KYEffect, hostContext));
    EXPECT_EQ(28u, offsetof(KYEffect, baseWord0));
    EXPECT_EQ(32u, offsetof(KYEffect, baseWord1));
    EXPECT_EQ(36u, offsetof(KYEffect, parentWindow));
    EXPECT_EQ(40u, offsetof(KYEffect, baseWord2));
}

TEST(EffectBase, ConstructionSetsTheBaseFields)
{
    BareEffect* effect = new BareEffect;
    EXPECT_EQ(&Recorder, effect->hostCallback);
    EXPECT_EQ(0u, effect->baseFlag);
    EXPECT_EQ(0x1234u, effect->hostContext);
    EXPECT_EQ(0, effect->baseWord0);
    EXPECT_EQ(0, effect->baseWord1);
    EXPECT_EQ(reinterpret_cast<HWND>(0x99), effect->parentWindow);
    EXPECT_EQ(2, effect->baseWord2);
    // Slot 0 is the destroying entry. Flag 1 also frees the memory, which suits an object made
    // with plain new.
    host::CallSlot<void*>(effect, 0, 1u);
}

// The base gives every field its value, whatever the memory held before: the reserved words
// too, which nothing in the module reads.
TEST(EffectBase, ConstructionGivesEveryFieldAValueWhateverTheMemoryHeld)
{
    // One fill would not do: over zeros a forgotten zero field still looks right, while over 0xA5
    // an unset reserved0 would read 0xA5A5A5A5.
    for (const unsigned char fill : {0x00, 0xA5, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(fill));
        // The storage is on the stack, so the object is built in place and must never be destroyed
        // with the freeing flag.
        alignas(BareEffect) unsigned char memory[sizeof(BareEffect)];
        // Written through volatile, so the compiler cannot drop the fill as dead stores
        // before the object's construction.
        volatile unsigned char* bytes = memory;
        for (size_t i = 0; i < sizeof memory; ++i)
            bytes[i] = fill;
        BareEffect* effect = new (memory) BareEffect;
        EXPECT_EQ(0u, effect->reserved0);
        EXPECT_EQ(0u, effect->reserved1);
        EXPECT_EQ(0u, effect->reserved2);
        EXPECT_EQ(0u, effect->baseFlag);
        EXPECT_EQ(0x1234u, effect->hostContext);
        EXPECT_EQ(0, effect->baseWord0);
        EXPECT_EQ(0, effect->baseWord1);
        EXPECT_EQ(2, effect->baseWord2);
        host::CallSlot<void*>(effect, host::kSlotDestroy, 0u);  // flag 0: destroyed, not freed
    }
}

// What a host sees of an instance made by Morv.dll: the base's words at their offsets after the
// virtual table pointer (the padding after baseFlag aside).
class EffectBaseInModule : public ModuleFixture {};

TEST_F(EffectBaseInModule, HostSeesTheBaseFieldsWithTheirValues)
{
    // A real window, but created without WS_VISIBLE, so nothing appears on screen.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    host::HostRecorder::Settings settings;
    settings.context = 0xC0DE5EED;
    settings.parent = parent;
    {
        // The inner scope ends the effect before DestroyWindow runs, so the parent outlives the
        // instance that holds its handle.
        host::HostedEffect effect(*module, settings);
        ASSERT_NE(nullptr, effect.Effect());
        const auto* bytes = static_cast<const unsigned char*>(effect.Effect());
        // Copying the bytes out reads each word by offset alone, without relying on the class
        // declaration that the module was built with.
        auto word = [bytes](size_t offset) {
            uint32_t value;
            std::memcpy(&value, bytes + offset, sizeof value);
            return value;
        };
        EXPECT_EQ(reinterpret_cast<uintptr_t>(host::HostRecorder::Callback()), word(4));
        EXPECT_EQ(0u, word(8)) << "reserved0";
        EXPECT_EQ(0u, word(12)) << "reserved1";
        EXPECT_EQ(0u, word(16)) << "reserved2";
        EXPECT_EQ(0u, bytes[20]) << "baseFlag";
        EXPECT_EQ(0xC0DE5EEDu, word(24)) << "hostContext";
        EXPECT_EQ(0u, word(28)) << "baseWord0";
        EXPECT_EQ(0u, word(32)) << "baseWord1";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(parent), word(36)) << "parentWindow";
        EXPECT_EQ(2u, word(40)) << "baseWord2";
    }
    DestroyWindow(parent);
}

// The argument values are arbitrary, but their number is not: a 32-bit Windows member function by
// default pops its own arguments, so a call with the wrong count would unbalance the stack.
TEST(EffectBase, ReservedSlotsReturnTheirConstants)
{
    BareEffect* effect = new BareEffect;
    EXPECT_EQ(0, host::CallSlot<int>(effect, 14, 5));
    EXPECT_EQ(1, host::CallSlot<int>(effect, 15, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(1, host::CallSlot<int>(effect, 16, -1, 9));
    host::CallSlot<void>(effect, 20, 1, 2);
    host::CallSlot<void>(effect, 21, 1, 2, 3);
    EXPECT_EQ(0, host::CallSlot<int>(effect, 22, 1, 2, 3));
    EXPECT_EQ(0, host::CallSlot<int>(effect, 23, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
    host::CallSlot<void*>(effect, 0, 1u);
}

// Slots 6 to 9 are left out here because they do call the host, which would break the check for an
// empty list at the end.
TEST(EffectBase, DefaultOperationsDoNothing)
{
    BareEffect* effect = new BareEffect;
    seen.clear();
    char name[12] = "unchanged";
    host::CallSlot<void>(effect, 1, name);
    EXPECT_STREQ("unchanged", name);
    host::CallSlot<void>(effect, 2);
    EXPECT_EQ(1, host::CallSlot<int>(effect, 3, nullptr, nullptr, 0));
    host::CallSlot<void>(effect, 4);
    EXPECT_FALSE(host::CallSlot<bool>(effect, 5, 0, 0, name));
    // The same variable goes by address to slots 10, 11 and 24. Its odd value shows afterwards
    // that none of them wrote through the pointer.
    double value = 4.5;
    host::CallSlot<void>(effect, 10, 1, &value, 0);
    EXPECT_EQ(0, host::CallSlot<int>(effect, 11, 1, &value));
    EXPECT_EQ(4.5, value);
    EXPECT_EQ(0, host::CallSlot<int>(effect, 12, 0, 0, nullptr));
    EXPECT_EQ(nullptr, host::CallSlot<HWND>(effect, 13));
    host::CallSlot<void>(effect, 17);
    host::CallSlot<void>(effect, 18);
    host::CallSlot<void>(effect, 19, 44100, 1);
    EXPECT_EQ(0, host::CallSlot<int>(effect, 24, 2, 1, 1, &value));
    EXPECT_EQ(4.5, value);
    host::CallSlot<void>(effect, 25);
    EXPECT_TRUE(seen.empty());
    host::CallSlot<void*>(effect, 0, 1u);
}

TEST(EffectBase, ForwardersHandBackTheHostsAnswer)
{
    BareEffect* effect = new BareEffect;
    struct Case {
        int slot;
        int code;
        int a;
        intptr_t b;
    };
    // Slots 6 and 7 take no arguments, so the host must see zeros for both. Slots 8 and 9 must
    // pass theirs on unchanged, including the negative one.
    const Case cases[] = {
        {6, HOST_CALL_129, 0, 0},
        {7, HOST_CALL_130, 0, 0},
        {8, HOST_CALL_2, 17, 0x4000},
        {9, HOST_CALL_3, -3, 12},
    };
    for (const Case& c : cases) {
        seen.clear();
        // Each slot gets its own answer, 1008 for slot 8, so a fixed result or one left from the
        // previous case cannot pass.
        answer = 1000 + c.slot;
        int result = c.slot < 8 ? host::CallSlot<int>(effect, c.slot)
                                : host::CallSlot<int>(effect, c.slot, c.a, c.b);
        EXPECT_EQ(answer, result) << "slot " << c.slot;
        // This stops the test if nothing was recorded, since the lines below index the first
        // entry.
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(c.code, seen[0].code);
        EXPECT_EQ(c.a, seen[0].a);
        EXPECT_EQ(c.b, seen[0].b);
    }
    answer = 0;
    host::CallSlot<void*>(effect, 0, 1u);
}

TEST(EffectBase, PrintMessageSends278CharactersAndDrops279)
{
    BareEffect* effect = new BareEffect;
    const std::string fits(278, 'x');
    seen.clear();
    // The result is the length of the text and not the host's reply, as Recorder answers 0 here.
    EXPECT_EQ(278, effect->PrintMessage("%s", fits.c_str()));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(HOST_MESSAGE, seen[0].code);
    EXPECT_EQ(0, seen[0].a);
    EXPECT_EQ(fits, seen[0].text);

    const std::string tooLong(279, 'y');
    seen.clear();
    // One character more and the message is dropped whole, not cut: the host is not called and the
    // result is 1.
    EXPECT_EQ(1, effect->PrintMessage("%s", tooLong.c_str()));
    EXPECT_TRUE(seen.empty());

    seen.clear();
    // The label with its trailing space has 16 characters and %f prints six decimals, 59.014600,
    // which adds 9 and gives 25.
    EXPECT_EQ(25, effect->PrintMessage("Delay (Sample): %f", 59.0146));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("Delay (Sample): 59.014600", seen[0].text);
    host::CallSlot<void*>(effect, 0, 1u);
}

TEST(EffectBase, PlugInOnInfoChangedTakesOnlyTheSampleRate)
{
    LocalEffect effect;
    EXPECT_EQ(48000.0, effect->sampleRate);
    const double low = effect->rangeLow, high = effect->rangeHigh;
    // A copy is taken because the array belongs to the effect and is compared with itself after
    // the change.
    const std::vector<double> coefficients(effect->coefficients, effect->coefficients + FILTER_COEFFICIENT_COUNT);
    effect.requests.clear();
    // Every item arrives with 44100 as its value, so an effect that ignored the item number would
    // show the wrong rate at once.
    for (int item : {int(host::kInfoBlockSize), 2, -1, 7}) {
        host::CallSlot<void>(effect.get(), host::kSlotOnInfoChanged, 44100, item);
        EXPECT_EQ(48000.0, effect->sampleRate) << "item " << item;
    }
    host::CallSlot<void>(effect.get(), host::kSlotOnInfoChanged, 44100, host::kInfoSampleRate);
    EXPECT_EQ(44100.0, effect->sampleRate);
    // The new rate alone recomputes nothing: band edges and coefficients stay exactly as they were
    // at 48000, and no request goes to the host.
    EXPECT_EQ(low, effect->rangeLow);
    EXPECT_EQ(high, effect->rangeHigh);
    EXPECT_EQ(coefficients,
              std::vector<double>(effect->coefficients, effect->coefficients + FILTER_COEFFICIENT_COUNT));
    EXPECT_TRUE(effect.requests.empty());
}

TEST(EffectBase, PlugInStartsWithTheDefaults)
{
    LocalEffect effect;
    EXPECT_EQ(90.0, effect->angleDeg);
    // Compared exactly, with no tolerance, so the starting radians must equal HALF_PI to the last
    // bit.
    EXPECT_EQ(HALF_PI, effect->angleRad);
    EXPECT_EQ(1000.0, effect->centralFreq);
    EXPECT_EQ(1.0, effect->qFactor);
    EXPECT_EQ(0, effect->bypass);
    EXPECT_EQ(0, effect->started);
    EXPECT_EQ(0.0, effect->hiddenValue);
}

}  // namespace
