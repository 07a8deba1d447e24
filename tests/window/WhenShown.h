#pragma once
// Runs a test's action inside the program's message loop, once its window is shown and
// active.
#include "desk/qt/Program.h"

#include <QTest>
#include <QTimer>

#include <functional>

inline void whenShown(Program& program, std::function<void(MainWindow&)> action) {
    QTimer::singleShot(1, &program, [&program, action] {
        MainWindow* window = program.window();
        if (window == nullptr || !window->isVisible()) {
            whenShown(program, action);
            return;
        }
        QVERIFY(QTest::qWaitForWindowActive(window));
        action(*window);
    });
}
