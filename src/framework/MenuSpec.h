#pragma once

#include <vector>

namespace framework {

// One item of a pop-up menu; the default item (id 0) is a separator.
// The text may carry the accelerator text after a TAB, as menus show it.
struct MenuItemSpec {
    int id = 0;
    const char* text = nullptr;
    bool checkable = false;
};

struct PopupSpec {
    const char* title;
    std::vector<MenuItemSpec> items;
};

using MenuSpec = std::vector<PopupSpec>;

// One entry of an accelerator table: a key sequence in Qt's portable text form.
struct AcceleratorSpec {
    int id;
    const char* key;
};

} // namespace framework
