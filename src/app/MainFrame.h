#pragma once

#include "framework/MdiMainFrame.h"
#include "host/WindowHost.h"
#include "res/ChatPalette.h"

#include <memory>

class CWindowManager;

namespace framework {
class DocTemplate;
}

// The main window's first layer: status bar, menu 128 and its accelerators,
// the window manager with the tab bar, the chat colour palette, the slots of
// the seven document templates and the closing flag. Every window sees it as
// its host.
class CMainFrame : public framework::MdiMainFrame, public IWindowHost {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // The application's main window, or nullptr before it exists.
    static CMainFrame* Get();

    // Menus, accelerators, icon and caption, then OnCreate; false when the
    // window cannot be made.
    bool LoadFrame();

    // The document templates, set by the application at start-up.
    struct TemplateSlots {
        framework::DocTemplate* friends = nullptr;
        framework::DocTemplate* connectedUsers = nullptr;
        framework::DocTemplate* roomDirectory = nullptr;
        framework::DocTemplate* room = nullptr;
        framework::DocTemplate* privateDialogue = nullptr;
        framework::DocTemplate* fileTransfers = nullptr;
        framework::DocTemplate* debug = nullptr;
    };
    TemplateSlots templates;

    bool IsClosing() const override { return m_closing; }

    // The 12 chat colours followed by the 25 system colours, as they were
    // when the window was made.
    QColor PaletteColor(int index) const { return m_palette.PaletteColor(index); }

    // The number of connected users last reported; 0 until then.
    virtual unsigned ConnectedCount() const { return 0; }

    // Asks the tab bar to redraw so that activity marks show.
    void RedrawTabs() override;

    // Start-up: shows the window where it was left (or with showCommand, a
    // CWindowManager::ShowCommand, when nothing was saved or when the
    // program was started minimised or maximised).
    void ShowAtStartUp(unsigned showCommand);
    // The placement, full screen and the tab bar; nullptr before OnCreate.
    CWindowManager* WindowManager() const { return m_windowManager.get(); }

    virtual void ShowDebugWindow() {}
    virtual void ConnectNewRoom() {}
    virtual void DisconnectAll() {}
    virtual void EditConnectionSettings() {}
    virtual void StartTimer() {}
    virtual void BeforeClose() {}

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;

protected:
    virtual bool OnCreate();
    void OnClose() override;
    void OnIdleUpdate() override;
    QString CommandPromptText(int id) const override;
    // The window manager sees every command before anyone else.
    framework::CommandTarget* FirstCommandTarget() const override;

private:
    std::unique_ptr<CWindowManager> m_windowManager;
    bool m_closing = false;
    CChatPalette m_palette;
};
