#pragma once

#include "app/QueryMain.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>

namespace testing_app {

// A main window on the fake platform whose settings file lives in a fresh
// folder; the file may be prepared before start().
struct MainWindow {
    fake::TempFolder folder;
    fake::FakePlatform platform;
    std::unique_ptr<app::TQueryMain> main;

    void prepare(const std::string& ini) { fake::writeFile(folder.file("skarvell.ini"), ini); }
    app::TQueryMain& start() {
        main = std::make_unique<app::TQueryMain>(platform, folder.file("skarvell.ini").string());
        main->FormCreate();
        return *main;
    }
    [[nodiscard]] std::string ini() const {
        return fake::readFile(folder.file("skarvell.ini").string());
    }
};

} // namespace testing_app
