#pragma once

#include "chat/VuroClient3Doc.h"

#include <string>

class IRawTraffic;

// The debug window's document (window number 100): it passes the raw traffic
// of the chat connections on to its view and sends raw text on the first
// connection. It keeps no traffic itself: the log lives in the view.
class CVuroDebugDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    // Update hints: traffic written to a chat socket, traffic read from one.
    enum Hint { TrafficSent = 1, TrafficReceived = 2 };

    // traffic takes the raw text to send.
    explicit CVuroDebugDoc(IWindowHost* host = nullptr, IRawTraffic* traffic = nullptr);

    void UpdateTitle() override;

    // One traffic event (hint 1 sent, 2 received): marks the window's tab
    // and hands the text to the views.
    void OnTraffic(const std::string& text, int hint);
    // Writes text byte for byte on the first chat connection; nothing
    // without one.
    void SendRaw(const std::string& text);

private:
    IRawTraffic* m_traffic;
};
