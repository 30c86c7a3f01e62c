#include "Core/TrustedLibrary.h"

#include <QFile>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

std::mutex descriptorsLock;
std::multimap<void*, int>& descriptors() {
    static std::multimap<void*, int> open; // kept for the whole run
    return open;
}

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
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refused(Refusal::cannotOpen);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refused(Refusal::notRegular);
    }
    if ((info.st_uid != 0 && info.st_uid != ::geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        return refused(Refusal::writableByOthers);
    }
    // Load exactly the file that was checked, not whatever the path names by now.
    result.loadedAs = "/proc/self/fd/" + QByteArray::number(fd);
    dlerror();
    result.handle = dlopen(result.loadedAs.constData(), RTLD_LOCAL | RTLD_NOW);
    if (result.handle) {
        const std::lock_guard lock(descriptorsLock);
        descriptors().emplace(result.handle, fd);
        return result;
    }
    ::close(fd);
    result.loaderError = result.takeLoaderError();
    return refused(Refusal::loader);
}

QString TrustedLibrary::Result::takeLoaderError() const {
    const char* text = dlerror();
    if (!text || !*text) return {};
    return QString::fromUtf8(text).replace(QString::fromLatin1(loadedAs), path);
}

void TrustedLibrary::close(void* handle) {
    if (!handle) return;
    dlclose(handle);
    const std::lock_guard lock(descriptorsLock);
    if (const auto found = descriptors().find(handle); found != descriptors().end()) {
        ::close(found->second);
        descriptors().erase(found);
    }
}

} // namespace vorn
