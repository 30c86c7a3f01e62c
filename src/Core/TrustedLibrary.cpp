/*
 * Checks a library file and its folder through open descriptors, then loads the file by its
 * descriptor's name under /proc, which requires that file system to be mounted. The outcome is a
 * Result with either a handle or the refusal that stopped it. After a successful load the
 * descriptor goes into a mutex-guarded table under the handle, where close finds it again.
 */
#include "Core/TrustedLibrary.h"

#include "Core/AppLanguage.h"

#include <QFile>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

std::mutex descriptorsLock;
// The loader can return the same handle for a library opened twice, each time with a new
// descriptor, so one key may have several entries.
std::multimap<void*, int>& descriptors() {
    static std::multimap<void*, int> open; // kept for the whole run
    return open;
}

bool ownedByUsOrRoot(const struct stat& info) { return info.st_uid == 0 || info.st_uid == ::geteuid(); }

} // namespace

TrustedLibrary::Result TrustedLibrary::open(const QString& path) {
    // A relative path would depend on the working folder, and a file others may
    // write could have been swapped.
    Result result;
    result.path = path;
    auto refused = [&](Refusal refusal) {
        result.refusal = refusal;
        return result;
    };
    if (!path.startsWith(QLatin1Char('/'))) return refused(Refusal::notAbsolute);
    // The check holds for the folder that really holds the file: links are followed
    // first, then the file is opened inside the folder that was checked.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) return refused(Refusal::cannotOpen);
    const QByteArray real(resolved);
    ::free(resolved);
    const qsizetype slash = real.lastIndexOf('/');
    // For a file directly in the root, such as "/x.so", slash is 0 and the folder is "/" itself.
    const QByteArray folderName = slash > 0 ? real.left(slash) : QByteArray("/");
    const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return refused(Refusal::cannotOpen);
    struct stat folderInfo {};
    // Only noted here and reported after the checks on the file, so a file that fails as well is
    // named as the reason first.
    const bool folderSafe = ::fstat(folder, &folderInfo) == 0 && ownedByUsOrRoot(folderInfo) &&
                            !(folderInfo.st_mode & (S_IWGRP | S_IWOTH));
    // O_NONBLOCK keeps the open from waiting on a FIFO, so the regular-file check below gets to
    // refuse it. O_NOFOLLOW makes the open fail if the last name has become a link since realpath
    // resolved it.
    const int fd = ::openat(folder, real.constData() + slash + 1,
                            O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    ::close(folder);
    if (fd < 0) return refused(Refusal::cannotOpen);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refused(Refusal::notRegular);
    }
    // Mode 0755 passes; 0775 is refused for the group's write bit, whoever is in that group.
    if (!ownedByUsOrRoot(info) || (info.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        return refused(Refusal::writableByOthers);
    }
    if (!folderSafe) {
        ::close(fd);
        return refused(Refusal::folderWritableByOthers);
    }
    // Load exactly the file that was checked, not whatever the path names by now.
    result.loadedAs = "/proc/self/fd/" + QByteArray::number(fd);
    // Clears an error left by an earlier loader call, so text read after a failed dlopen belongs
    // to this one.
    dlerror();
    result.handle = dlopen(result.loadedAs.constData(), RTLD_LOCAL | RTLD_NOW);
    if (result.handle) {
        const std::lock_guard lock(descriptorsLock);
        descriptors().emplace(result.handle, fd);
        return result;
    }
    ::close(fd);
    // Must be stored before the result is returned: dlerror clears its text on reading, so a
    // second call would find none.
    result.loaderError = result.takeLoaderError();
    return refused(Refusal::loader);
}

QString TrustedLibrary::Result::takeLoaderError() const {
    const char* text = dlerror();
    if (!text || !*text) return {};
    // The loader's text names the file as /proc/self/fd/N, which means nothing to a user; the
    // requested path takes its place.
    return QString::fromUtf8(text).replace(QString::fromLatin1(loadedAs), path);
}

QString TrustedLibrary::Result::reason(const QString& loaderFallback) const {
    switch (refusal) {
    case Refusal::none: return {};
    case Refusal::notAbsolute: return L("geen absoluut pad");
    case Refusal::cannotOpen: return L("bestand niet te openen");
    case Refusal::notRegular: return L("geen gewoon bestand");
    case Refusal::writableByOthers: return L("bestand is door andere gebruikers te wijzigen");
    case Refusal::folderWritableByOthers: return L("map is door andere gebruikers te wijzigen");
    case Refusal::loader: return loaderError.isEmpty() ? loaderFallback : loaderError;
    }
    return {};
}

void TrustedLibrary::close(void* handle) {
    if (!handle) return;
    dlclose(handle);
    const std::lock_guard lock(descriptorsLock);
    // One close takes out one entry, even when the handle has several. A handle that is not in the
    // table closes no descriptor.
    if (const auto found = descriptors().find(handle); found != descriptors().end()) {
        ::close(found->second);
        descriptors().erase(found);
    }
}

} // namespace vorn
