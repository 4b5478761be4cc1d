#pragma once

#include "net/ChatRecords.h"

// Palette index of a user's sex: 1 "Bleu" for a man, 3 "Rose" for a woman,
// 10 "Or" when not given, 5 "Gris" for anything else.
int SexColour(int sex);
// A status wins over the sex: 1 gives 8 "Vert", 2 gives 2 "Rouge", any
// other non-zero status 5 "Gris"; status 0 falls back to the sex colour.
int StatusOrSexColour(const ChatUser& user);
