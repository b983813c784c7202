/*
 * Finds the user's private folders for Quillbox from XDG variables or HOME, refusing any path that
 * is not a real folder owned by the current user and closed to group and others. CacheFolder
 * builds a base and then base/quillbox, creating both with mode 0700 when asked; RuntimeFolder
 * prefers XDG_RUNTIME_DIR and otherwise falls back to CacheFolder with creation on.
 */
#include "store/userfolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of the user's own: a real folder (not a link to one), owned by them, that no one
// else may list, enter or change.
bool isPrivateFolder(const std::string& path, std::string& why) {
    struct stat st;
    // lstat, not stat: a symbolic link is judged as itself, so a link to a folder fails the
    // S_ISDIR test below.
    if (::lstat(path.c_str(), &st) != 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = path + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = path + " belongs to another user";
        return false;
    }
    // 077 covers every group and other permission bit, so mode 0755 fails and 0700 passes.
    if ((st.st_mode & 077) != 0) {
        why = path + " is open to other users";
        return false;
    }
    return true;
}

bool makeFolder(const std::string& path, mode_t mode, std::string& why) {
    // An existing path counts as made whatever it is; only the final folder is checked afterwards
    // by isPrivateFolder.
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return true;
    why = path + ": " + std::strerror(errno);
    return false;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty or relative values all come back empty and are treated as unset.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

std::string CacheFolder(std::string* why, bool make) {
    std::string reason;
    std::string base = environment("XDG_CACHE_HOME");
    if (base.empty()) {
        const std::string home = environment("HOME");
        if (home.empty()) {
            if (why)
                *why = "HOME is not set";
            return {};
        }
        base = home + "/.cache";
    }
    if (make && !makeFolder(base, 0700, reason)) {
        if (why)
            *why = reason;
        return {};
    }
    const std::string folder = base + "/quillbox";
    if (make && !makeFolder(folder, 0700, reason)) {
        if (why)
            *why = reason;
        return {};
    }
    // One the user made open to others earlier is closed again; one of another user is refused.
    struct stat st;
    if (make && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), 0700);
    // This check runs even when make is false, so a found folder is still judged, and a chmod that
    // failed above is caught here.
    if (!isPrivateFolder(folder, reason)) {
        if (why)
            *why = reason;
        return {};
    }
    return folder;
}

std::string RuntimeFolder(std::string* why) {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    std::string reason;
    // A runtime folder that fails the check is skipped silently; why then only ever carries the
    // cache folder's reason.
    if (!runtime.empty() && isPrivateFolder(runtime, reason))
        return runtime;
    return CacheFolder(why);
}
