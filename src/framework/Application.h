#pragma once

#include "framework/CommandTarget.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace framework {

class DocTemplate;
class MdiMainFrame;

// What the command line asks the application to do at start.
struct CommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, FileNothing };
    ShellCommand shellCommand = FileNew;
    QString fileName;

    // Reads the arguments after the program name: the first argument that is
    // not a flag ("-x" or "/x") is a file to open; "-p"/"/p" prints it.
    void Parse(const QStringList& arguments);
};

// The application object: it owns the document templates and the main
// window, and is the last target of the command routing. One exists at a time.
class Application : public CommandTarget {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    // Start-up; false ends the program at once.
    virtual bool InitInstance() = 0;

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return m_templates; }
    void CloseAllDocuments();

    MdiMainFrame* MainWindow() const { return m_mainWindow.get(); }
    void SetMainWindow(std::unique_ptr<MdiMainFrame> mainWindow);

    // Carries out the command line's shell command; false on failure.
    bool ProcessShellCommand(const CommandLineInfo& info);

private:
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    std::unique_ptr<MdiMainFrame> m_mainWindow;
};

} // namespace framework
