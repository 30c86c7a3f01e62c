#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace vorn::test {

// Catches what would otherwise open in the desktop's file manager while it lives.
class OpenedFolders : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace vorn::test
