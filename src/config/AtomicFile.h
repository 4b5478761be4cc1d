#pragma once

#include <string>

// Replaces a whole file without ever leaving it half written, and without
// overriding what the file system says about it.
class AtomicFile {
public:
    // A temporary file of another process that is still running is left
    // alone unless it is older than this (its number may have been reused).
    static constexpr int kStaleAfterSeconds = 60;

    // Why a write failed, in the terms a user can act on.
    enum class Failure {
        None,
        ReadOnlyFolder,  // the folder may not be written, or is on a read-only disk
        ReadOnlyFile,    // the user's own file is read-only
        AccessDenied,    // another user's file, or a folder that may not be entered
        DiskFull,        // no room left, or the largest file allowed reached
        IsFolder,        // a folder stands where the file should be
        NotAFile,        // a device, a pipe or a socket stands there
        MissingFolder,   // the folder the file goes in does not exist
        BadLink,         // a loop of links, or a link that cannot be read
        Other,           // a device error...
    };

    // Replaces the contents of fileName with data. The data goes to a
    // temporary file "<name>.tmp-<pid>-<n>" beside the file, is flushed to
    // disk and renamed over it. Before that:
    //  - a symbolic link, even a dangling one, is followed: the file it
    //    names is the one written, and the link stays;
    //  - temporary files that earlier saves of other processes left beside
    //    the file (or beside the link) are removed (RemoveStaleTemporaries);
    //  - an existing file this user may not write is left alone (false);
    //  - so is anything else than a file (a folder, a device, a pipe), which
    //    a rename would replace.
    // The new file keeps the old one's permission bits, and its owner where
    // the user may set it. On any failure the file is as it was, the
    // temporary file is removed, and the result is false (and *failure says
    // why, when given; None on success).
    static bool Write(const std::string& fileName, const std::string& data, Failure* failure = nullptr);

    // Writes data into an existing device or pipe (no file there to keep;
    // Write refuses them with NotAFile). A pipe nobody reads gives false at
    // once rather than waiting for a reader.
    static bool WriteToDevice(const std::string& fileName, const std::string& data);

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
