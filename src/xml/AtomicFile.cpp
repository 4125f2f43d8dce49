// The one way files are saved (see WriteFileAtomically in XmlText.h).
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "XmlText.h"
#include "core/Errors.h"

namespace hv {
namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;

// The temporary file is named "NAME.tmp-PID-N" while it is linked and renamed; a kill in that
// moment leaves one, which a later save into the same folder removes.
constexpr std::string_view TemporaryMark = ".tmp-";

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error)
{
    throw ESaveError(what + " «" + path + "»: " + std::strerror(error));
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name at the end of a chain of symbolic links; a dangling link gives the name it points to.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (hop == MaxLinkHops)
            Fail("Не удаётся записать файл", path, ELOOP);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0)
            Fail("Не удаётся прочитать ссылку", current, errno);
        if (static_cast<size_t>(length) == sizeof target)
            Fail("Не удаётся прочитать ссылку", current, ENAMETOOLONG);
        std::string next(target, static_cast<size_t>(length));
        current = next.starts_with('/') ? next : Folder(current) + "/" + next;
    }
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A device or a pipe is written into as it stands, as cp does; replacing it would put a regular
// file where the device was.
void WriteInPlace(const std::string& target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Fail("Не удаётся открыть для записи", target, errno);
    const bool written = WriteAll(fd, bytes);
    const int writeError = errno;
    // Not every device can be flushed; a terminal or a pipe says so and that is no failure.
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    const int flushError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !flushed || !closed)
        Fail("Ошибка записи файла", target, !written ? writeError : !flushed ? flushError : errno);
}

// Temporary files of ours whose process has ended: a save killed between linking its file and
// renaming it. Another process's file is left alone while that process lives.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = base + std::string(TemporaryMark);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        const std::string_view digits = rest.substr(0, dash);
        if (digits.empty() || dash == std::string_view::npos || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos ||
            rest.substr(dash + 1).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::string TemporaryName(const std::string& folder, const std::string& base)
{
    static std::atomic<unsigned> counter{0};
    return folder + "/" + base + std::string(TemporaryMark) + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

// Closes the file and removes a named temporary unless the save went through.
struct TTemporary {
    int Fd = -1;
    std::string Name;   // empty while the file has no name
    bool Kept = false;
    ~TTemporary()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (!Kept && !Name.empty())
            ::unlink(Name.c_str());
    }
};

// The file's own folder entry must reach the disk too, or a power cut may lose the rename.
void FlushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    const std::string target = FollowLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        Fail("Не удаётся записать файл", path, errno);
    if (exists && S_ISDIR(old.st_mode))
        Fail("Не удаётся записать файл", path, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        WriteInPlace(target, bytes);
        return;
    }
    // The superuser may write anything, but a file that nobody may write is protected on
    // purpose; replacing it would defeat that.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        Fail("Не удаётся заменить файл", path, errno);
    if (exists && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        Fail("Не удаётся заменить файл", path, EACCES);

    const std::string folder = Folder(target);
    const std::string base = BaseName(target);
    RemoveStaleTemporaries(folder, base);

    // Unnamed until complete, so that a killed save leaves nothing; where the file system cannot
    // make such a file, a named one takes its place.
    TTemporary temp;
    temp.Fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (temp.Fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Fail("Не удаётся создать файл в папке", folder, errno);
        temp.Name = TemporaryName(folder, base);
        temp.Fd = ::open(temp.Name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (temp.Fd < 0) {
            const int error = errno;
            temp.Name.clear();
            Fail("Не удаётся создать файл в папке", folder, error);
        }
    }
    if (exists) {
        // Ownership first: changing it clears the set-ID bits that the mode then restores.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Only the superuser may give a file away; for anyone else the new file stays theirs.
            const bool ownerKept = ::fchown(temp.Fd, old.st_uid, old.st_gid) == 0;
            static_cast<void>(ownerKept);
        }
        if (::fchmod(temp.Fd, old.st_mode & 07777) != 0)
            Fail("Не удаётся сохранить права файла", path, errno);
    }
    if (!WriteAll(temp.Fd, bytes) || ::fsync(temp.Fd) != 0)
        Fail("Ошибка записи файла", path, errno);
    if (temp.Name.empty()) {
        const std::string name = TemporaryName(folder, base);
        const std::string self = "/proc/self/fd/" + std::to_string(temp.Fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            ::linkat(temp.Fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) != 0)
            Fail("Не удаётся создать файл в папке", folder, errno);
        temp.Name = name;
    }
    const int fd = temp.Fd;
    temp.Fd = -1;
    if (::close(fd) != 0)
        Fail("Ошибка записи файла", path, errno);
    if (::rename(temp.Name.c_str(), target.c_str()) != 0)
        Fail("Не удаётся заменить файл", path, errno);
    temp.Kept = true;
    FlushFolder(folder);
}

}  // namespace hv
