/*
 * Holds the chat options as flags mirrored in the settings store's Options section, each read
 * through its key and default from a table kept in enum order. Reload rereads every flag and Set
 * writes one; both emit changed() only when a value differs.
 */
#include "framework/ChatOptions.h"

#include "framework/SettingsStore.h"

namespace framework {

namespace {
const char* const kSection = "Options";

struct OptionKey {
    const char* key;
    bool byDefault;
};

// In the order of ChatOptions::Option.
constexpr OptionKey kKeys[ChatOptions::OptionCount] = {
    {"RoomTimeStamps", false}, {"ReadableColours", false}, {"Notifications", true}, {"TrayOnClose", false},
    {"ChatLogs", true},        {"AutoReconnect", true},    {"RoomsComeBack", false},
    {"StrangerRequests", false}, {"DoNotDisturbBusy", false}, {"SpellCheck", true},
};
} // namespace

ChatOptions& ChatOptions::Instance()
{
    static ChatOptions options;
    return options;
}

ChatOptions::ChatOptions() { Reload(); }

void ChatOptions::Reload()
{
    std::array<bool, OptionCount> values{};
    for (int i = 0; i < OptionCount; ++i)
        values[i] = SettingsStore::GetProfileInt(kSection, kKeys[i].key, kKeys[i].byDefault ? 1 : 0) != 0;
    // An unchanged store sends no signal, so open windows are not refreshed for nothing.
    if (values == m_values)
        return;
    m_values = values;
    emit changed();
}

void ChatOptions::Set(Option option, bool on)
{
    if (m_values[option] == on)
        return;
    m_values[option] = on;
    SettingsStore::WriteProfileInt(kSection, kKeys[option].key, on ? 1 : 0);
    emit changed();
}

} // namespace framework
