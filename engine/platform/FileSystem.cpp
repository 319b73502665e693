/*
 * Reads, replaces, appends to and copies files through POSIX calls, so that a failure part way
 * leaves no half-written file under the final name. Replacing and copying share one path: fill a
 * temporary neighbour, flush it, rename it over the target, then tell the hook. Appending works in
 * place instead and cuts the file back on a failed write. Errors are thrown as FileFailure with
 * the system's text, while the two queries about a file's presence or its time and size just
 * return false.
 */
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Exceptions.h"

namespace Engine {

namespace {
FileWrittenHook g_fileWritten = nullptr;

// Called only after the rename, so the hook finds the complete file under its final name.
// Appending does not report here.
void Written(const std::string& path) {
    if (g_fileWritten) {
        g_fileWritten(path);
    }
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw FileFailure(what, path, std::strerror(error));
}

// Writes all of `size` bytes to `fd`: 0, or the error.
int WriteFully(int fd, const char* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        // A write may take fewer bytes than asked: of 10 bytes it may take 4, and the next turn
        // then offers the remaining 6 from offset 4.
        const ssize_t n = ::write(fd, data + written, size - written);
        // Interrupted by a signal before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes taken sets no errno; it is reported as a full disk, which also keeps the loop
        // from spinning forever.
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        written += static_cast<size_t>(n);
    }
    return 0;
}

// Copies the bytes of `from` into `to`, made or emptied: 0, or the error.
// By hand, as the C++ library's copy goes through its file streams, which
// bring all of its locales into the browser's module.
int CopyBytes(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // Saved first, as the close below may overwrite errno.
        const int error = errno;
        ::close(in);
        return error;
    }
    char buffer[16384];
    int error = 0;
    while (error == 0) {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Zero from read is the end of the file and counts as success.
            error = n < 0 ? errno : 0;
            break;
        }
        error = WriteFully(out, buffer, static_cast<size_t>(n));
    }
    ::close(in);
    // A late write error can surface at close, so it counts too, but it never hides an earlier
    // error.
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

}  // namespace

std::string TemporaryFor(const std::string& path) {
    return path + ".tmp";
}

bool FileTimeAndSize(const std::string& path, int64_t& time, int64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Whole nanoseconds: 2 s and 5 ns give 2000000005. Both outputs stay untouched when the
    // function returns false.
    time = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    size = static_cast<int64_t>(info.st_size);
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // Links are followed, a folder gives false, and with the error code passed a failed lookup
    // gives false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

std::string ReadAllText(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Fail("Unable to read", path, errno);
    }
    std::string text;
    char buffer[16384];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, n);
    }
    // A read of zero bytes means either the end or an error; only ferror tells them apart. Both it
    // and errno are taken before fclose, which can change errno and ends the use of the stream.
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        Fail("Unable to read", path, error);
    }
    return text;
}

void WriteAllTextAtomic(const std::string& path, const std::string& text) {
    // In the same folder as the target, so the rename stays within one file system and swaps the
    // file in one step. A leftover from an interrupted write is simply emptied by O_TRUNC.
    const std::string temporary = TemporaryFor(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("Unable to write", temporary, errno);
    }
    if (const int error = WriteFully(fd, text.data(), text.size()); error != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail("Unable to write", temporary, error);
    }
    // Must come before the rename: otherwise a power cut could leave the final name pointing at
    // contents that never reached the disk.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail("Unable to flush", temporary, error);
    }
    if (::close(fd) != 0) {
        // The descriptor is not closed again after a failed close, as its number may already
        // belong to another file.
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Unable to write", temporary, error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Unable to replace", path, error);
    }
    // Make the rename itself durable.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path, so the current folder is flushed. Failure here is not
    // reported, since the new file is already in place.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    Written(path);
}

bool RemoveUnfinishedWrite(const std::string& path) {
    const std::string temporary = TemporaryFor(path);
    struct stat found {};
    // lstat looks at a link itself, not its target, matching unlink, which removes just the link.
    // Nothing there is the normal case and returns false.
    if (::lstat(temporary.c_str(), &found) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        Fail("Unable to look at", temporary, errno);
    }
    if (S_ISDIR(found.st_mode)) {
        // Someone's folder, perhaps with their files: not ours to remove.
        Fail("Unable to remove", temporary, EISDIR);
    }
    if (::unlink(temporary.c_str()) != 0) {
        Fail("Unable to remove", temporary, errno);
    }
    return true;
}

void AppendWhole(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("Unable to append to", path, errno);
    }
    // The size before the append is the length to return to. If a file of 100 bytes gets 30 of 50
    // new ones and the write then fails, it is cut back to 100.
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const int error = errno;
        ::close(fd);
        Fail("Unable to append to", path, error);
    }
    if (const int error = WriteFully(fd, text.data(), text.size()); error != 0) {
        // Whatever part went in comes out again.
        const bool undone = ::ftruncate(fd, before.st_size) == 0;
        ::close(fd);
        Fail(undone ? "Unable to append to" : "Unable to append to (and to undo a part written)",
             path, error);
    }
    if (::close(fd) != 0) {
        Fail("Unable to append to", path, errno);
    }
}

std::string CopyAside(const std::string& path, const std::string& suffix) {
    std::string target = path + suffix;
    // A name taken by anything (a folder, a link) is not free: the copy could
    // not be renamed onto it.
    auto taken = [](const std::string& name) {
        std::error_code unseen;
        // symlink_status does not follow links, so even a link pointing nowhere counts as taken.
        return std::filesystem::exists(std::filesystem::symlink_status(name, unseen));
    };
    for (int i = 1; taken(target); ++i) {
        // With the suffix ".bak", the names tried for "a" are "a.bak", "a.bak.1", "a.bak.2" and so
        // on until one is free.
        target = path + suffix + "." + std::to_string(i);
    }
    // The copy grows under a temporary name, so the target name appears only once it is complete.
    // The source is only read.
    const std::string temporary = TemporaryFor(target);
    if (const int error = CopyBytes(path, temporary); error != 0) {
        ::unlink(temporary.c_str());
        Fail("Unable to copy", path, error);
    }
    // CopyBytes has closed its descriptor, so the file is opened again for the flush; fsync acts
    // on the file, whichever descriptor names it.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        Fail("Unable to flush", temporary, error);
    }
    ::close(fd);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Unable to copy aside", path, error);
    }
    Written(target);
    // The caller needs this name, as a number may have been added to it.
    return target;
}

// One hook at a time: a new one replaces the last, and null turns reporting off.
void SetFileWrittenHook(FileWrittenHook hook) {
    g_fileWritten = hook;
}

}  // namespace Engine
