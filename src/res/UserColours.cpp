/*
 * Maps a user's sex, or a non-zero status that overrides it, to a chat palette index.
 */
#include "res/UserColours.h"

int SexColour(int sex)
{
    switch (sex) {
    case -1:
        return 10;
    case 0:
        return 3;
    case 1:
        return 1;
    default:
        return 5;
    }
}

int StatusOrSexColour(const ChatUser& user)
{
    switch (user.status) {
    case 0:
        return SexColour(user.sex);
    case 1:
        return 8;
    case 2:
        return 2;
    default:
        return 5;
    }
}
