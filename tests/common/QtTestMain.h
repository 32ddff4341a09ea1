#pragma once
// Entry point of the widget tests: the application as the program makes it
// (numbers with '.', the subsystems' start-up registrations), then the test
// object. Use KVELT_QTEST_MAIN(Class) instead of QTEST_MAIN.

#include "init/Subsystems.h"

#include <QApplication>
#include <QtTest>

#include <clocale>

#define KVELT_QTEST_MAIN(TestObject)                                                                               \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        QApplication app(argc, argv);                                                                              \
        std::setlocale(LC_NUMERIC, "C");                                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
        kvelt::initSubsystems();                                                                                   \
        TestObject tc;                                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                      \
    }
