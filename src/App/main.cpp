#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Product.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(vorn::Product::organisation);
    QApplication::setApplicationName(vorn::Product::name);
    QApplication::setApplicationVersion(vorn::Product::version());

    vorn::AppLanguage::shared();
    auto& log = vorn::AppLog::shared();

    QMainWindow window;
    window.setWindowTitle(vorn::Product::name);
    window.resize(1500, 950);
    window.setMinimumSize(1100, 700);
    window.setCentralWidget(new QLabel(vorn::Product::name));
    window.show();

    log.log(vorn::AppLog::Kind::info, vorn::Product::name + QStringLiteral(" ") + vorn::Product::version() +
                                          QStringLiteral(" gestart"));
    const int status = app.exec();
    log.log(vorn::AppLog::Kind::info, vorn::Product::name + QStringLiteral(" afgesloten"));
    log.queue().sync([] {});
    return status;
}
