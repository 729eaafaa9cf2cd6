// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/ExportFormats.h>

#include "widget/FileErrors.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <charconv>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace fpchart::ChartExport {

std::optional<ImageFormat> formatForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return ImageFormat::Png;
    if (suffix == QLatin1String("svg"))
        return ImageFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return ImageFormat::Pdf;
    return std::nullopt;
}

QString roundTripText(double value)
{
    std::array<char, 32> buffer {};
    const std::to_chars_result result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

#ifdef Q_OS_UNIX

namespace {

// A buffered writer may report every byte as written and still lose them on
// a full disk, and a rename after an unchecked sync can put a truncated file
// in place of a good one. So each step here is a system call whose result is
// checked, in this order: write every byte, sync, close, then put the file in
// place with one rename.

constexpr std::size_t kChunk = std::size_t(1) << 20;

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    /// Closes the descriptor; false with errno set when the close failed.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::min(size, kChunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A hidden name beside the target that no one else uses.
QByteArray temporaryName(const QByteArray &base)
{
    return '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36)
        + ".part";
}

// Opens a file to hold the new contents in the folder \a dir. An unnamed file
// where the system has them: if the program dies before it is put in place,
// it vanishes with the program. Else a hidden named one, whose name goes to
// \a named. The mode is \a mode, umask aside.
int openNewFile(int dir, const QByteArray &base, mode_t mode, QByteArray *named)
{
#ifdef O_TMPFILE
    const int unnamed = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (unnamed >= 0)
        return unnamed;
    // Folders on file systems without unnamed files refuse in one of these
    // ways; anything else (read-only, no space, no permission) is the
    // answer a named file would get too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(base);
        const int fd
            = ::openat(dir, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            *named = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Gives the unnamed file \a fd a name in \a dir: \a target itself when there
// is none of that name yet, else a hidden one that \a named gets.
bool linkUnnamed(int fd, int dir, const QByteArray &target, bool targetExists, QByteArray *named)
{
#ifdef O_TMPFILE
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const auto link = [&](const QByteArray &name) {
        if (::linkat(AT_FDCWD, self.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc the descriptor itself can be linked, given the right.
        return errno == ENOENT && ::linkat(fd, "", dir, name.constData(), AT_EMPTY_PATH) == 0;
    };
    if (!targetExists) {
        if (link(target))
            return true;
        if (errno != EEXIST)
            return false;
        // Someone made the file meanwhile: replace it as any other.
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(target);
        if (link(name)) {
            *named = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
#else
    Q_UNUSED(fd);
    Q_UNUSED(dir);
    Q_UNUSED(target);
    Q_UNUSED(targetExists);
    Q_UNUSED(named);
    errno = ENOTSUP;
    return false;
#endif
}

bool writeReplacing(const QString &fileName, const QByteArray &data, int *code)
{
    QFileInfo info(fileName);
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray base = QFile::encodeName(info.fileName());
    const auto fail = [code](int error) {
        *code = error;
        return false;
    };
    if (base.isEmpty())
        return fail(EISDIR);

    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return fail(errno);
    struct stat old
    {
    };
    const bool exists = ::fstatat(dir.get(), base.constData(), &old, 0) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    // A file one may not write is not replaced either.
    if (exists && ::faccessat(dir.get(), base.constData(), W_OK, AT_EACCESS) != 0)
        return fail(errno);

    QByteArray named;
    Fd file(openNewFile(dir.get(), base, exists ? (old.st_mode & 07777) : 0666, &named));
    if (file.get() < 0)
        return fail(errno);
    const auto failRemoving = [&](int error) {
        if (!named.isEmpty())
            ::unlinkat(dir.get(), named.constData(), 0);
        return fail(error);
    };
    // The old file's permissions, which the umask may not take from it.
    if (exists && ::fchmod(file.get(), old.st_mode & 07777) != 0)
        return failRemoving(errno);
    if (!writeAll(file.get(), data.constData(), std::size_t(data.size())))
        return failRemoving(errno);
    if (::fsync(file.get()) != 0)
        return failRemoving(errno);
    const bool unnamed = named.isEmpty();
    if (unnamed && !linkUnnamed(file.get(), dir.get(), base, exists, &named))
        return failRemoving(errno);
    if (!file.close()) {
        const int error = errno;
        // Linked as the target itself: there was no file of that name.
        if (unnamed && named.isEmpty())
            ::unlinkat(dir.get(), base.constData(), 0);
        return failRemoving(error);
    }
    if (!named.isEmpty()
        && ::renameat(dir.get(), named.constData(), dir.get(), base.constData()) != 0)
        return failRemoving(errno);
    // The rename itself reaches the disk with the folder. The new file is in
    // place by now, so a folder that cannot be synced changes nothing.
    ::fsync(dir.get());
    return true;
}

} // namespace

bool writeFile(const QString &fileName, const QByteArray &data, QString *error)
{
    int code = 0;
    if (writeReplacing(fileName, data, &code))
        return true;
    if (error)
        *error = fileErrorText(code);
    return false;
}

#else

bool writeFile(const QString &fileName, const QByteArray &data, QString *error)
{
    // Unbuffered, so that a short write shows as one: a buffered QSaveFile
    // reports every byte as written even when the disk is full.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; ok && done < data.size();) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && file.flush() && file.error() == QFileDevice::NoError && file.commit();
    if (!ok) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
    }
    return ok;
}

#endif

} // namespace fpchart::ChartExport
