#pragma once
// main() for the widget tests: the offscreen platform unless another one is asked for.
#include <QApplication>
#include <QtTest>

#define TAVIMOR_QTEST_MAIN(TestClass)                                        \
    int main(int argc, char** argv) {                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                         \
        QApplication application(argc, argv);                                \
        TestClass test;                                                      \
        return QTest::qExec(&test, argc, argv);                              \
    }
