#pragma once

namespace framework {

// The state of a command for menus and accelerators.
struct CmdUI {
    bool enabled = true;
    bool checked = false;
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
};

// Something that can handle commands. The main frame routes a command to the
// active view, its document, its frame, itself and the application, in this
// order; the first target that handles it wins. A command that no target
// handles is disabled.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Runs the command; false when this target does not handle it.
    virtual bool OnCommand(int /*id*/) { return false; }
    // Fills the command's state; false when this target does not handle it.
    virtual bool OnUpdateCommand(int /*id*/, CmdUI& /*ui*/) { return false; }
};

} // namespace framework
