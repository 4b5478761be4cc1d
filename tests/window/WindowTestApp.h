#pragma once

// An application with the real main frame and one window template per window
// kind, each a plain chat document in a frame of that kind: enough to open
// any mix of windows without a connection.
#include "app/MainFrame.h"
#include "chat/ChildFrame.h"
#include "chat/VuroClient3Doc.h"
#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

template <int Kind>
class KindFrame : public CChildFrame {
public:
    KindFrame() : CChildFrame(Kind) {}
};

class WindowTestApp : public framework::Application {
public:
    // The settings store the program uses, in a folder of this test run
    // alone: tests of other programs running beside it share Qt's test location.
    static void UseTestSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QCoreApplication::setOrganizationName(QStringLiteral("VuroClient3"));
        QCoreApplication::setApplicationName(QStringLiteral("VuroClient3"));
    }

    bool InitInstance() override
    {
        auto frame = std::make_unique<CMainFrame>();
        m_frame = frame.get();
        SetMainWindow(std::move(frame));
        if (!m_frame->LoadFrame())
            return false;
        AddKind<0>();
        AddKind<1>();
        AddKind<2>();
        AddKind<3>();
        AddKind<4>();
        AddKind<5>();
        AddKind<6>();
        return true;
    }

    CMainFrame* Frame() const { return m_frame; }

    // A new window of that kind with that title; it becomes the active one.
    CVuroClient3Doc* Open(int kind, const QString& title)
    {
        auto* doc = qobject_cast<CVuroClient3Doc*>(m_byKind.at(std::size_t(kind))->OpenNewDocument());
        if (doc)
            doc->SetTitle(title);
        return doc;
    }

private:
    template <int Kind>
    void AddKind()
    {
        auto docTemplate = std::make_unique<framework::DocTemplate>(
            200 + Kind, QStringLiteral("\nKind%1").arg(Kind),
            [this] { return std::unique_ptr<framework::Document>(std::make_unique<CVuroClient3Doc>(m_frame)); },
            [] { return std::unique_ptr<framework::MdiChildFrame>(std::make_unique<KindFrame<Kind>>()); },
            [](framework::Document* document) { return std::make_unique<framework::FormView>(document, 300 + Kind); });
        m_byKind.push_back(docTemplate.get());
        AddDocTemplate(std::move(docTemplate));
    }

    CMainFrame* m_frame = nullptr;
    std::vector<framework::DocTemplate*> m_byKind;
};
