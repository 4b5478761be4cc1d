#pragma once

#include "app/ChatFrame.h"

// The class of the main window object: the layer that owns the chat
// connections and routes their events to the windows.
class CSessionFrame : public CChatFrame {
    Q_OBJECT
public:
    CSessionFrame();
    ~CSessionFrame() override;
};
