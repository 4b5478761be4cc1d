// A control reaching for a window's document.
#include "chat/VuroSalonDoc.h"

int WidgetsProbe()
{
    return int(sizeof(CVuroSalonDoc));
}
