#pragma once

#include "framework/MdiChildFrame.h"

namespace framework {
class MdiMainFrame;
}

// The base frame of every chat window. Its window kind picks the icon of the
// window's tab; while it is active it keeps the status bar's count of
// connected users up to date.
class CChildFrame : public framework::MdiChildFrame {
    Q_OBJECT
public:
    explicit CChildFrame(int windowKind = -1);

    int WindowKind() const { return m_windowKind; }

    // The main window's connected-users pane while this frame is active: with
    // a count, the pane shows it; with none (0), the pane keeps what it showed.
    void OnUpdateConnectedPane(framework::MdiMainFrame& mainFrame, unsigned count);

private:
    int m_windowKind;
};

// The frames of the window kinds. The kind is all that tells them apart here.
class CVuroDebugChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroDebugChildFrame() : CChildFrame(0) {}
};

// The room directory's frame: closing it only minimises it; the document's
// own close (the tab bar's "&Fermer", the main window) still closes it.
class CVuroSalonsChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroSalonsChildFrame() : CChildFrame(1) {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Closing the frame minimises it, as the room directory's does.
class CVuroConnectesChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroConnectesChildFrame() : CChildFrame(2) {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Closing the frame minimises it, as the room directory's does.
class CVuroAmisChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroAmisChildFrame() : CChildFrame(3) {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

class CVuroSalonChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroSalonChildFrame() : CChildFrame(4) {}
};

class CVuroPVChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroPVChildFrame() : CChildFrame(5) {}
};

class CVuroFilesChildFrame : public CChildFrame {
    Q_OBJECT
public:
    CVuroFilesChildFrame() : CChildFrame(6) {}
};
