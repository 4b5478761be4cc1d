#pragma once

#include "framework/Document.h"

#include <string>

class CMainFrame;

// The base of every chat window's document. The main frame finds a window by
// its window number and window key; the modified flag is the activity mark
// of the window's tab, so closing never asks to save.
class CVuroClient3Doc : public framework::Document {
    Q_OBJECT
public:
    CVuroClient3Doc();

    CMainFrame& MainFrame() const { return *m_mainFrame; }
    // The main window, or nullptr for a document made without one.
    CMainFrame* GetMainFrame() const { return m_mainFrame; }

    int GetWindowNumber() const { return m_windowNumber; }
    void SetWindowNumber(int number) { m_windowNumber = number; }
    std::string GetWindowKey() const { return m_windowKey; }
    void SetWindowKey(const std::string& key) { m_windowKey = key; }

    // Setting the mark first asks the tab bar to redraw, so the tab shows activity.
    void SetModifiedFlag(bool modified = true) override;
    bool OnNewDocument() override;
    void OnCloseDocument() override;
    // Closing may always go on: nothing is ever saved.
    bool SaveModified() override;
    // Closes the document by program.
    virtual void OnFinalRelease();
    // Sets the title that the frame caption and the tab show.
    virtual void UpdateTitle();

private:
    CMainFrame* m_mainFrame;
    int m_windowNumber = 0;
    std::string m_windowKey; // Windows-1252, compared byte for byte
};
