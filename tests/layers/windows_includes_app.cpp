// A window reaching for the main frame.
#include "app/MainFrame.h"

int WindowsProbe()
{
    return int(sizeof(CMainFrame));
}
