// Widget tests run on the offscreen platform with one application object.
#include "radiolink/server/radioserver.h"
#include "support/environment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The recent-files list, the programming log and the like go to folders
    // of the tests' own, never the user's.
    const std::string config = testing::TempDir() + "gui-test-config-" +
                               std::to_string(QCoreApplication::applicationPid());
    SetEnv(kConfigHomeVariable, config);
    const std::string data =
        testing::TempDir() + "gui-test-data-" + std::to_string(QCoreApplication::applicationPid());
    SetEnv(kDataHomeVariable, data);
    QApplication application(argc, argv);
    radioserver::IsRegistered();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
