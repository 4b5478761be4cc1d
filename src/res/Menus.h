#pragma once

#include "framework/MenuSpec.h"

namespace res {

// Menu 128, the main menu shown while no window with a menu of its own is active.
const framework::MenuSpec& MainMenu();
// Menu 124, the framework's standard menu of the file transfer window.
const framework::MenuSpec& FilesMenu();
// The accelerator table of the main window.
const std::vector<framework::AcceleratorSpec>& MainAccelerators();

} // namespace res
