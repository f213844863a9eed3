#include "LocalEffect.h"

LocalEffect::LocalEffect(const Settings& settings) : HostRecorder(settings)
{
    BeginCreate();
    plugin = new PlugIn(reinterpret_cast<HostCallback>(Callback()), settings.context, settings.parent);
    EndCreate(static_cast<KYEffect*>(plugin));
}

LocalEffect::~LocalEffect()
{
    if (plugin)
        plugin->ScalarDeletingDestructor(1);
    Forget();
}

std::vector<int> LocalEffect::Codes() const
{
    std::vector<int> codes;
    for (const auto& request : requests)
        codes.push_back(request.code);
    return codes;
}
