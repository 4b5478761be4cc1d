#include "framework/ChatOptions.h"

#include "framework/SettingsStore.h"

namespace framework {

namespace {
const char* const kSection = "Options";
const char* const kRoomTimeStamps = "RoomTimeStamps";
const char* const kReadableColours = "ReadableColours";
} // namespace

ChatOptions& ChatOptions::Instance()
{
    static ChatOptions options;
    return options;
}

ChatOptions::ChatOptions() { Reload(); }

void ChatOptions::Reload()
{
    const bool stamps = SettingsStore::GetProfileInt(kSection, kRoomTimeStamps, 0) != 0;
    const bool readable = SettingsStore::GetProfileInt(kSection, kReadableColours, 0) != 0;
    if (stamps == m_roomTimeStamps && readable == m_readableColours)
        return;
    m_roomTimeStamps = stamps;
    m_readableColours = readable;
    emit changed();
}

void ChatOptions::SetRoomTimeStamps(bool on) { Set(m_roomTimeStamps, kRoomTimeStamps, on); }

void ChatOptions::SetReadableColours(bool on) { Set(m_readableColours, kReadableColours, on); }

void ChatOptions::Set(bool& option, const char* key, bool on)
{
    if (option == on)
        return;
    option = on;
    SettingsStore::WriteProfileInt(kSection, key, on ? 1 : 0);
    emit changed();
}

} // namespace framework
