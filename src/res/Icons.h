#pragma once

#include <QIcon>
#include <QPixmap>

namespace res {

// The program's icon, drawn at run time: a blue speech bubble with a "V".
QIcon AppIcon();
// The same picture at one size (the icons of an installation are made from it).
QPixmap AppIconPixmap(int size);

// The icons of the window kinds, drawn at run time on a 16x16 grid (with a
// 32x32 rendering for dense screens). They share one outline colour and
// light-from-above shading so that a row of tabs reads as one set.
QIcon DebugWindowIcon();      // kind 0: a console with a prompt
QIcon RoomDirectoryIcon();    // kind 1: a list of rooms
QIcon ConnectedUsersIcon();   // kind 2: a person and a magnifying glass
QIcon FriendsIcon();          // kind 3: a heart
QIcon RoomIcon();             // kind 4: a speech bubble
QIcon PrivateDialogueIcon();  // kind 5: two speech bubbles
QIcon FileTransfersIcon();    // kind 6: a page with a down arrow

// The icon of a window kind (0 to 6); any other kind gets the program's icon.
QIcon WindowKindIcon(int kind);

} // namespace res
