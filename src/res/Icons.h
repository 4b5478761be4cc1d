#pragma once

#include <QIcon>

namespace res {

// The program's icon, drawn at run time: a blue speech bubble with a "V".
QIcon AppIcon();

} // namespace res
