// The framework reaching for a control of the widgets' floor.
#include "controls/ColorListBox.h"

int FrameworkProbe()
{
    return int(sizeof(CColorListBox));
}
