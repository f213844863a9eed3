// A PlugIn made inside the test program, with a recording host on its callback: for tests
// that look at the instance's fields as well as at what the host received.
#pragma once

#include "EffectHost.h"
#include "PlugIn.h"

class LocalEffect : public host::HostRecorder {
public:
    explicit LocalEffect(const Settings& settings);
    LocalEffect() : LocalEffect(Settings{}) {}
    explicit LocalEffect(int sampleRate) : LocalEffect(Settings{sampleRate, 512, nullptr, 0}) {}
    ~LocalEffect() override;  // destroys through slot 0

    PlugIn* operator->() const { return plugin; }
    PlugIn& operator*() const { return *plugin; }
    PlugIn* get() const { return plugin; }

    // Codes of the recorded requests, in order.
    std::vector<int> Codes() const;

private:
    PlugIn* plugin = nullptr;
};
