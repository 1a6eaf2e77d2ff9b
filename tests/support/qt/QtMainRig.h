#pragma once

// The main window's core on the Qt backend, its settings file written into a
// fresh folder first, for the tests that open a real window around it.

#include "app/QueryMain.h"
#include "qt/QtPlatform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dialogtest {

struct QtMainRig {
    QTemporaryDir folder;
    std::unique_ptr<gui::QtPlatform> platform;
    std::unique_ptr<app::TQueryMain> main;

    // Writes skarvell.ini with `ini` and starts the main window's core on it.
    void start(const QByteArray& ini) {
        ASSERT_TRUE(folder.isValid());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("skarvell.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        platform = std::make_unique<gui::QtPlatform>(QString::fromUtf8(app::kApplicationTitle));
        main = std::make_unique<app::TQueryMain>(*platform, path.toStdString());
        main->FormCreate();
    }
};

} // namespace dialogtest
