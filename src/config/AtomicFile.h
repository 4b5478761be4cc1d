#pragma once

#include <string>

// Replaces a whole file without ever leaving it half written, and without
// overriding what the file system says about it.
class AtomicFile {
public:
    // A temporary file of another process that is still running is left
    // alone unless it is older than this (its number may have been reused).
    static constexpr int kStaleAfterSeconds = 60;

    // Replaces the contents of fileName with data. The data goes to a
    // temporary file "<name>.tmp-<pid>-<n>" beside the file, is flushed to
    // disk and renamed over it. Before that:
    //  - a symbolic link, even a dangling one, is followed: the file it
    //    names is the one written, and the link stays;
    //  - temporary files that earlier saves of other processes left beside
    //    the file (or beside the link) are removed (RemoveStaleTemporaries);
    //  - an existing file this user may not write is left alone (false).
    // The new file keeps the old one's permission bits, and its owner where
    // the user may set it. On any failure the file is as it was, the
    // temporary file is removed, and the result is false.
    static bool Write(const std::string& fileName, const std::string& data);

    // Follows symbolic links from path to the name of what they finally
    // name, which need not exist. False on a loop or an unreadable link.
    static bool ResolveLinks(const std::string& path, std::string& target);

    // Removes from directory the regular files "<base>.tmp-<pid>-<n>" whose
    // process is gone, or is another one and the file is older than
    // kStaleAfterSeconds. This process's own are kept. Returns the count.
    static int RemoveStaleTemporaries(const std::string& directory, const std::string& base);

    // Whether this process (its effective user) may write the existing file.
    static bool MayWrite(const std::string& fileName);
};
