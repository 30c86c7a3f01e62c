/*
 * Runs the openssl program to create a short-lived certificate authority and a server certificate
 * signed by it, then loads the results into Qt's SSL types. The steps hand files to one another
 * through the given folder, so their order matters: authority, server request, extensions file,
 * then signing. A failed step fails the running test but does not stop the sequence. The loaded
 * values then feed a server's configuration and this process's default trust.
 */
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace vorn::test {

namespace {

bool openssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished also returns false when the program could not be started, so a missing
    // openssl ends up here just like a timeout.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    EXPECT_TRUE(ok) << process.readAllStandardError().toStdString();
    return ok;
}

// An unreadable file gives an empty array, which turns into a null certificate or key that the
// checks at the end of make() report.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates TestCertificates::make(const QString& folder) {
    QDir().mkpath(folder);
    // -nodes leaves the private keys unencrypted, so openssl asks for no passphrase and QSslKey
    // needs none.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    openssl(folder, QStringList{"req", "-x509"} + key +
                        QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                    "/CN=Vorn Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(folder, QStringList{"req"} + key +
                        QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (extensions.open(QIODevice::WriteOnly))
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n");
    // Closing flushes the buffered text to disk before openssl, a separate process, reads it.
    extensions.close();
    openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                     "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    TestCertificates made;
    made.authority = QSslCertificate(contents(folder + QStringLiteral("/ca.pem")));
    made.server = QSslCertificate(contents(folder + QStringLiteral("/server.pem")));
    made.serverKey = QSslKey(contents(folder + QStringLiteral("/server.key")), QSsl::Ec);
    EXPECT_FALSE(made.authority.isNull());
    EXPECT_FALSE(made.server.isNull());
    EXPECT_FALSE(made.serverKey.isNull());
    return made;
}

QSslConfiguration TestCertificates::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The server's own certificate must come first, followed by its issuer.
    configuration.setLocalCertificateChain({server, authority});
    configuration.setPrivateKey(serverKey);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    return configuration;
}

void TestCertificates::trustInThisProcess() const {
    // Starting from the current default keeps the authorities already in it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace vorn::test
