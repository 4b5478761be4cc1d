/*
 * Starts the chat client: it checks that the system can make a TCP socket and that the text engine
 * renders bold HTML, installs Qt socket and timer factories and a desktop browser as the default
 * web page service, and loads Qt's French texts. It then builds and loads the session frame,
 * registers one document template per window kind, and reads the command line with its shell
 * command forced to open nothing. The browser stays the default service until the destructor
 * clears it. The About command is the only one this object enables and handles.
 */
#include "app/VuroClient3App.h"

#include "app/AboutDlg.h"
#include "app/SessionFrame.h"
#include "app/StartOptions.h"
#include "app/WindowManager.h"
#include "chat/ChildFrame.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/DesktopBrowser.h"
#include "framework/DocTemplate.h"
#include "framework/Prompts.h"
#include "framework/QtAsyncSocket.h"
#include "framework/QtTimer.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroAmisView.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroConnectesView.h"
#include "lists/VuroSalonsDoc.h"
#include "lists/VuroSalonsView.h"
#include "net/WebPageOpener.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "tools/VuroDebugDoc.h"
#include "tools/VuroDebugView.h"
#include "tools/VuroFilesDoc.h"
#include "tools/VuroFilesView.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <sys/socket.h>
#include <unistd.h>

CVuroClient3App::CVuroClient3App(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

CVuroClient3App::~CVuroClient3App()
{
    // The default is cleared only while it still points at this object's browser, so the opener
    // never keeps a pointer to the destroyed browser and a service set elsewhere stays in place.
    if (m_browser && CWebPageOpener::GetDefaultService() == m_browser.get())
        CWebPageOpener::SetDefaultService(nullptr);
}

bool CVuroClient3App::InitSockets()
{
    // A probe socket is opened and closed at once; getting no descriptor means TCP support is
    // unavailable.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

bool CVuroClient3App::InitRichEdit()
{
    // "<b>V</b>" must give a first block with a fragment whose weight is at least bold; an empty
    // block or a normal weight fails the check.
    QTextDocument probe;
    probe.setHtml(QStringLiteral("<b>V</b>"));
    const QTextBlock block = probe.firstBlock();
    return block.isValid() && block.begin() != block.end()
        && block.begin().fragment().charFormat().fontWeight() >= QFont::Bold;
}

bool CVuroClient3App::InitInstance()
{
    // Both checks run before anything is installed, so a failure shows its message and returns
    // false with no factories, browser or frame set up.
    if (!InitSockets()) {
        framework::prompts().MessageBox(res::LoadString(res::IDP_SOCKETS_INIT_FAILED));
        return false;
    }
    if (!InitRichEdit()) {
        framework::prompts().MessageBox(res::LoadString(res::IDP_RICHEDIT_INIT_FAILED));
        return false;
    }
    // Chat connections open their sockets on Qt, pages in the desktop's browser.
    QtSocketFactory::Install();
    QtTimerFactory::Install();
    m_browser = std::make_unique<DesktopBrowser>();
    CWebPageOpener::SetDefaultService(m_browser.get());
    // Widgets host any control: there is no container support to enable.

    // The settings store: the user's "VuroClient3" key, application "VuroClient3".
    SetApplicationNames();
    // Without Qt's translations installed its few texts stay in English.
    m_qtTexts = std::make_unique<QTranslator>();
    // A failed load leaves the translator uninstalled and Qt's own texts in English; start-up
    // carries on.
    if (m_qtTexts->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTexts.get());

    // The raw pointer is taken before ownership moves to the application.
    auto mainFrame = std::make_unique<CSessionFrame>();
    CSessionFrame* frame = mainFrame.get();
    SetMainWindow(std::move(mainFrame));
    if (!frame->LoadFrame())
        return false;

    // Templates are registered after the frame is set and loaded, because registration reads the
    // main window and hands it to every document.
    RegisterDocTemplates();

    m_commandLine = framework::CommandLineInfo();
    m_commandLine.Parse(m_arguments);
    // No window is ever opened from the command line.
    m_commandLine.shellCommand = framework::CommandLineInfo::FileNothing;
    if (!ProcessShellCommand(m_commandLine))
        return false;

    // Linux passes no start-up show command: start as a normal window.
    frame->ShowAtStartUp(CWindowManager::ShowNormal);
    frame->update();
    return true;
}

void CVuroClient3App::RegisterDocTemplates()
{
    // Each template gets only the frame interfaces its document uses, and its pointer is kept in
    // the frame's templates table.
    auto* frame = qobject_cast<CChatFrame*>(MainWindow());
    // add gives ownership of the template to the application and returns the raw pointer for the
    // frame's table.
    auto add = [this](std::unique_ptr<framework::DocTemplate> docTemplate) {
        framework::DocTemplate* raw = docTemplate.get();
        AddDocTemplate(std::move(docTemplate));
        return raw;
    };
    // Each window's documents get the main frame as the interfaces they use.
    IWindowHost* host = frame;
    IChatRouting* routing = frame;
    IWindowDirectory* directory = frame;
    IWebPages* webPages = frame;
    IRawTraffic* traffic = frame;
    using framework::MakeDocTemplate;
    frame->templates.friends = add(MakeDocTemplate<CVuroAmisDoc, CVuroAmisChildFrame, CVuroAmisView>(
        res::IDR_VUROAMISVIEW, res::LoadString(res::IDR_VUROAMISVIEW), nullptr, host, directory, webPages));
    frame->templates.connectedUsers =
        add(MakeDocTemplate<CVuroConnectesDoc, CVuroConnectesChildFrame, CVuroConnectesView>(
            res::IDR_VUROCONNECTESVIEW, res::LoadString(res::IDR_VUROCONNECTESVIEW), nullptr, host, directory));
    frame->templates.roomDirectory = add(MakeDocTemplate<CVuroSalonsDoc, CVuroSalonsChildFrame, CVuroSalonsView>(
        res::IDR_VUROSALONSVIEW, res::LoadString(res::IDR_VUROSALONSVIEW), nullptr, host, directory));
    frame->templates.room = add(MakeDocTemplate<CVuroSalonDoc, CVuroSalonChildFrame, CVuroSalonView>(
        res::IDR_VUROSALONVIEW, res::LoadString(res::IDR_VUROSALONVIEW), nullptr, host, routing, directory));
    frame->templates.debug = add(MakeDocTemplate<CVuroDebugDoc, CVuroDebugChildFrame, CVuroDebugView>(
        res::IDR_VURODEBUGVIEW, res::LoadString(res::IDR_VURODEBUGVIEW), nullptr, host, traffic));
    frame->templates.privateDialogue = add(MakeDocTemplate<CVuroPVDoc, CVuroPVChildFrame, CVuroPVView>(
        res::IDR_VUROPVVIEW, res::LoadString(res::IDR_VUROPVVIEW), nullptr, host, routing, webPages));
    // Only the file-transfer windows get their own menu; every other template passes nullptr.
    frame->templates.fileTransfers = add(MakeDocTemplate<CVuroFilesDoc, CVuroFilesChildFrame, CVuroFilesView>(
        res::IDR_VUROFILESVIEW, res::LoadString(res::IDR_VUROFILESVIEW), &res::FilesMenu(), host));
}

bool CVuroClient3App::OnUpdateCommand(int id, framework::CmdUI&)
{
    // Returns false for any id other than About.
    return id == res::ID_APP_ABOUT;
}

bool CVuroClient3App::OnCommand(int id)
{
    if (id != res::ID_APP_ABOUT)
        return false;
    OnAppAbout();
    return true;
}

void CVuroClient3App::OnAppAbout()
{
    CAboutDlg about(MainWindow());
    framework::prompts().RunModal(about);
}
