#pragma once

#include <QObject>

#include <array>

namespace framework {

// The options of the chat windows beyond the connection settings, kept in
// the settings store (never in Config.ini). An option that changes how the
// windows look or behave where the two could meet is off by default; open
// windows follow a change at once through changed().
class ChatOptions : public QObject {
    Q_OBJECT
public:
    enum Option {
        RoomTimeStampsOption,   // the dialogue's time stamp before every room line too
        ReadableColoursOption,  // low-contrast palette colours drawn darker
        NotificationsOption,    // desktop notifications (on)
        TrayOnCloseOption,      // closing the main window keeps running in the tray
        ChatLogsOption,         // chat logs on disk (on)
        AutoReconnectOption,    // reconnect after a network drop (on)
        RoomsComeBackOption,    // rejoin the rooms open when the program was last quit
        StrangerRequestsOption, // a stranger's first private message waits in the room's bar
        DoNotDisturbBusyOption, // "Ne pas déranger" also sets the user busy for its time
        SpellCheckOption,       // French spell checking in the input lines (on)
        OptionCount
    };

    static ChatOptions& Instance();

    bool Get(Option option) const { return m_values[option]; }
    void Set(Option option, bool on);

    bool RoomTimeStamps() const { return Get(RoomTimeStampsOption); }
    void SetRoomTimeStamps(bool on) { Set(RoomTimeStampsOption, on); }
    bool ReadableColours() const { return Get(ReadableColoursOption); }
    void SetReadableColours(bool on) { Set(ReadableColoursOption, on); }

    // Reads the options again from the store (tests that change the store).
    void Reload();

signals:
    void changed();

private:
    ChatOptions();

    std::array<bool, OptionCount> m_values{};
};

} // namespace framework
