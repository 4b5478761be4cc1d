#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// The entries a directory window keeps of one list from the server. The
// service lists a few hundred rooms and a search finds a few dozen people;
// a list longer than this comes from a server gone wrong, and is more than
// anyone scrolls through.
inline constexpr std::size_t kMaxListEntries = 5000;

// Keeps the first kMaxListEntries entries of a received list, in the order
// received, in memory for that many; true when some went.
template <class T>
bool KeepFirstEntries(std::vector<T>& list)
{
    if (list.size() <= kMaxListEntries)
        return false;
    list.erase(list.begin() + std::ptrdiff_t(kMaxListEntries), list.end());
    // Not the room of the whole list for as long as the window keeps it.
    list.shrink_to_fit();
    return true;
}

// What the status line of a cut list adds to its count.
inline QString CutListSuffix()
{
    return QString::fromUtf8(" (liste tronquée)");
}
