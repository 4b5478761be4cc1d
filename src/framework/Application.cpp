#include "framework/Application.h"

#include "framework/DocTemplate.h"
#include "framework/MdiMainFrame.h"

namespace framework {

namespace {
Application* g_instance = nullptr;
}

void CommandLineInfo::Parse(const QStringList& arguments)
{
    bool print = false;
    for (const QString& argument : arguments) {
        const bool isFlag = argument.size() > 1
            && (argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/')));
        if (isFlag) {
            const QString flag = argument.mid(1).toLower();
            if (flag == QLatin1String("p"))
                print = true;
            continue;
        }
        if (fileName.isEmpty())
            fileName = argument;
    }
    if (!fileName.isEmpty())
        shellCommand = print ? FilePrint : FileOpen;
}

Application::Application()
{
    g_instance = this;
}

Application::~Application()
{
    // The main window goes first: its frames and views point at documents,
    // which the templates own.
    m_mainWindow.reset();
    m_templates.clear();
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::Instance()
{
    return g_instance;
}

void Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    docTemplate->SetMainFrame(m_mainWindow.get());
    m_templates.push_back(std::move(docTemplate));
}

void Application::CloseAllDocuments()
{
    for (const auto& docTemplate : m_templates)
        docTemplate->CloseAllDocuments();
}

void Application::SetMainWindow(std::unique_ptr<MdiMainFrame> mainWindow)
{
    m_mainWindow = std::move(mainWindow);
    for (const auto& docTemplate : m_templates)
        docTemplate->SetMainFrame(m_mainWindow.get());
}

bool Application::ProcessShellCommand(const CommandLineInfo& info)
{
    switch (info.shellCommand) {
    case CommandLineInfo::FileNothing:
        return true;
    case CommandLineInfo::FileNew:
        // A new document of the first template, as a plain start asks.
        return !m_templates.empty() && m_templates.front()->OpenNewDocument() != nullptr;
    case CommandLineInfo::FileOpen:
    case CommandLineInfo::FilePrint:
        // No window of this program is stored in a file.
        return false;
    }
    return false;
}

} // namespace framework
