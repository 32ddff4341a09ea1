// GoogleTest entry point: a QGuiApplication (offscreen) so renderers and
// fonts work in every test executable; the subsystems registered as the
// program registers them.
#include "init/Subsystems.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kvelt::initSubsystems();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
