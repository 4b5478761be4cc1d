#pragma once

#include "chat/ChatLine.h"
#include "framework/Document.h"

#include <string>

class IWindowHost;

namespace framework {
class DocTemplate;
}

// The base of every chat window's document. The main frame finds a window by
// its window number and window key; the modified flag is the activity mark
// of the window's tab, so closing never asks to save.
class CVuroClient3Doc : public framework::Document {
    Q_OBJECT
public:
    // host: the main window that shows the window, or nullptr.
    explicit CVuroClient3Doc(IWindowHost* host = nullptr);

    // A new window of the template, numbered and keyed (an empty key keeps
    // the document's own), with its title. It becomes the active window, or
    // with activate false opens just behind the active one, which stays
    // active. nullptr when the window cannot be made.
    static CVuroClient3Doc* OpenWindow(framework::DocTemplate* docTemplate, int number, const std::string& key,
                                       bool activate);

    // The main window, or nullptr for a document made without one.
    IWindowHost* Host() const { return m_host; }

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

signals:
    // A line was added to the window's text (room and private windows).
    void lineAdded(const ChatLine& line);

private:
    IWindowHost* m_host;
    int m_windowNumber = 0;
    std::string m_windowKey; // Windows-1252, compared byte for byte
};
