#pragma once

#include "app/ChatFrame.h"
#include "net/ChatSessionManager.h"
#include "net/WebPageOpener.h"

#include <memory>

// The class of the main window object: the layer that owns the chat
// connections and routes their events to the windows.
class CSessionFrame : public CChatFrame {
    Q_OBJECT
public:
    CSessionFrame();
    ~CSessionFrame() override;

    CChatSessionManager& GetSessionManager() { return *m_sessionManager; }

private:
    // Every chat connection; destroyed with the window, which closes them.
    std::unique_ptr<CChatSessionManager> m_sessionManager;
    CWebPageOpener m_webActions;
};
