#pragma once

#include <QObject>

namespace framework {

// The options of the chat windows beyond the connection settings, kept in
// the settings store (never in Config.ini). Each is off by default, so that
// the windows look as they always have until the user turns one on. Open
// windows follow a change at once through changed().
class ChatOptions : public QObject {
    Q_OBJECT
public:
    static ChatOptions& Instance();

    // The dialogue's time stamp before every room line too.
    bool RoomTimeStamps() const { return m_roomTimeStamps; }
    void SetRoomTimeStamps(bool on);
    // Palette colours with too little contrast on the white chat background
    // drawn in a darker shade of their hue.
    bool ReadableColours() const { return m_readableColours; }
    void SetReadableColours(bool on);

    // Reads the options again from the store (tests that change the store).
    void Reload();

signals:
    void changed();

private:
    ChatOptions();
    void Set(bool& option, const char* key, bool on);

    bool m_roomTimeStamps = false;
    bool m_readableColours = false;
};

} // namespace framework
