#pragma once

// Helpers of the tests that open a real dialog offscreen and work it.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace dialogtest {

// Runs `step` once the dialog is open: queued, it runs inside its modal loop.
inline void whileOpen(std::function<void()> step) {
    QTimer::singleShot(0, qApp, std::move(step));
}

// A stuck step must not hang the test: when the deadline runs out, every
// modal window still open is closed, and that is a failure.
inline void closeModalsAfter(QTimer& deadline, int ms) {
    QObject::connect(&deadline, &QTimer::timeout, [] {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "still open: " << modal->windowTitle().toStdString();
            modal->close();
        }
    });
    deadline.start(ms);
}

// The child widget of that name, nullptr (and a failure) for none.
template <typename T> T* childNamed(const QObject& parent, const char* name) {
    T* widget = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Replaces the text of an edit box by typing.
inline void typeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace dialogtest
