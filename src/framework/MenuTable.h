#pragma once

#include <vector>

namespace framework {

// One item of a pop-up menu; the default item (id 0) is a separator.
// The text may carry the accelerator text after a TAB, as menus show it.
struct MenuItemEntry {
    int id = 0;
    const char* text = nullptr;
    bool checkable = false;
};

struct PopupEntry {
    const char* title;
    std::vector<MenuItemEntry> items;
};

using MenuTable = std::vector<PopupEntry>;

// One entry of an accelerator table: a key sequence in Qt's portable text form.
struct AcceleratorEntry {
    int id;
    const char* key;
};

} // namespace framework
