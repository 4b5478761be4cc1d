#pragma once

#include "framework/Application.h"

#include <QStringList>
#include <QTranslator>
#include <memory>

class DesktopBrowser;

// The application object: start-up and the About box.
class CVuroClient3App : public framework::Application {
public:
    // arguments: the command line after the program name.
    explicit CVuroClient3App(QStringList arguments = {});
    ~CVuroClient3App() override;

    bool InitInstance() override;

    // The command line as read at start-up; its shell command is always "nothing".
    const framework::CommandLineInfo& CommandLine() const { return m_commandLine; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;
    void OnAppAbout();

protected:
    // Socket support: the system must be able to make a TCP socket.
    virtual bool InitSockets();
    // Rich-text support: the text engine must lay out formatted text.
    virtual bool InitRichEdit();

private:
    void RegisterDocTemplates();

    QStringList m_arguments;
    std::unique_ptr<DesktopBrowser> m_browser;
    // Qt's own texts (an input line's standard menu, ...) in French, as the
    // rest of the program; removed from the application with the object.
    std::unique_ptr<QTranslator> m_qtTexts;
    framework::CommandLineInfo m_commandLine;
};
