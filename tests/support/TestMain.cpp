#include "support/TestEnvironment.h"
#include "support/XvfbDisplay.h"

#include "Core/Product.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    vorn::test::XvfbDisplay::startIfWanted(argc, argv);
    vorn::test::TestEnvironment::prepare();
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(vorn::Product::organisation);
        QApplication::setApplicationName(vorn::Product::name);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    vorn::test::TestEnvironment::cleanUp();
    return status;
}
