#pragma once

#include "framework/MenuTable.h"

namespace res {

// Menu 128, the main menu shown while no window with a menu of its own is active.
const framework::MenuTable& MainMenu();
// Menu 124, the framework's standard menu of the file transfer window.
const framework::MenuTable& FilesMenu();
// The accelerator table of the main window.
const std::vector<framework::AcceleratorEntry>& MainAccelerators();

} // namespace res
