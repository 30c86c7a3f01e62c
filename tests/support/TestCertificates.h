#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace vorn::test {

// A certificate authority of the test's own and a server certificate it signed for
// 127.0.0.1 and localhost, made with the openssl program in the given folder.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    static TestCertificates make(const QString& folder);
    // What a loopback HTTPS peer serves with.
    QSslConfiguration serverConfiguration() const;
    // Makes every client of this process trust the test's authority (and nothing is
    // ignored: a certificate it did not sign still fails).
    void trustInThisProcess() const;
};

} // namespace vorn::test
