#pragma once

// What every window asks of the main window that shows it.
class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    // Asks the tab bar to redraw, so that a window's activity mark shows.
    virtual void RedrawTabs() = 0;
    // True once the main window has begun to close, with every window in it.
    virtual bool IsClosing() const = 0;
};
