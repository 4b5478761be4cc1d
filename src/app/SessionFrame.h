#pragma once

#include "app/ChatFrame.h"
#include "app/SessionForwarder.h"
#include "net/WebPageOpener.h"

#include <memory>

// The class of the main window object: the layer that owns the chat
// connections (whose events come back to this window) and the web actions.
class CSessionFrame : public CChatFrame {
    Q_OBJECT
public:
    CSessionFrame();
    ~CSessionFrame() override;

    CChatSessionManager* GetSessionManager() override { return m_sessionManager.get(); }
    CWebPageOpener* GetWebActions() override { return &m_webActions; }

    // "Co&nnexion/Nouveau Salon": reconnects an idle room window, or opens a
    // room window on a new connection, with the identity of the configuration.
    void ConnectNewRoom() override;
    // How long a new connection's login may wait for the service before the
    // windows beside its room window open anyway.
    static constexpr int kCompanionDelayMs = 40;
    // Asks the first logged-in connection for the number of connected users.
    void OnTick() override;

private:
    // The frame of the room window of that connection, or nullptr.
    QWidget* RoomFrame(int connectionId) const;

    // Every chat connection; destroyed with the window, which closes them.
    std::unique_ptr<CSessionForwarder> m_sessionManager;
    CWebPageOpener m_webActions;
};
