#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <sys/mount.h>
#include <unistd.h>

namespace vorn::test {

// File-system faults made real for one test: a read-only bind mount over a file or a
// folder, a small tmpfs that fills up. The tests run as root, where permissions stop
// nothing, and inside the test command's private mount namespace; every mount sits
// below the test's own HOME and is undone when the object goes.
class FaultMount {
public:
    ~FaultMount() { release(); }
    // Whether this process may mount at all (root in the namespace).
    static bool available() { return ::geteuid() == 0; }

    bool readOnly(const QString& target) {
        const QByteArray path = QFile::encodeName(target);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) return false;
        points.append(path);
        return ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    bool smallDisk(const QString& folder, int kilobytes) {
        const QByteArray path = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0) return false;
        points.append(path);
        return true;
    }
    void release() {
        while (!points.isEmpty()) ::umount2(points.takeLast().constData(), MNT_DETACH);
    }

private:
    QList<QByteArray> points;
};

// Fills the file system of a folder to the last byte; removing the file frees it.
inline QString fillDisk(const QString& folder) {
    const QString filler = folder + QStringLiteral("/filler");
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly)) return filler;
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size() && file.flush()) {
    }
    for (int i = 0; i < 4096 && file.write("x", 1) == 1 && file.flush(); ++i) {
    }
    return filler;
}

} // namespace vorn::test
