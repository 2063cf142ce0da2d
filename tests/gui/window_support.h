// What the main window's suites share: the tests' own files, documents and
// simulated boards made for a test, and a radio that watches the status
// dialog.
#pragma once

#include "app/core/settings.h"
#include "app/zelwindow.h"
#include "dialogs/pgmstatdlg.h"
#include "document/zelfile.h"
#include "gui/fakeui.h"
#include "gui/hosttools.h"
#include "radiolink/server/radioserver.h"
#include "support/environment.h"
#include "support/testdata.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace guitest {

namespace fs = std::filesystem;

inline QString Temp(const std::string& name) {
    const fs::path directory = fs::path(testing::TempDir()) / "zelwindow-test";
    fs::create_directories(directory);
    return QString::fromStdString((directory / name).string());
}

// The window's programming log in a fresh folder of the test's own, so that
// no other test's run is found.
class FreshLog : public DataHome {
  public:
    explicit FreshLog(const std::string& name) : DataHome(Fresh(name)) {}

  private:
    static fs::path Fresh(const std::string& name) {
        const fs::path data = Temp(name).toStdString();
        fs::remove_all(data);
        return data;
    }
};

// Makes the document dirty the way a technician would: OK in a dialog.
inline void EditPassword(TZelWindow& window, FakeUi& ui, const QString& password) {
    ui.Dialogs.push_back([password](QDialog& dialog) {
        TypeOver(dialog.findChild<QLineEdit*>("newPassword"), password);
        TypeOver(dialog.findChild<QLineEdit*>("verifyPassword"), password);
        Press(dialog, QDialogButtonBox::Ok);
    });
    window.CmPassword();
}

inline QString SavedDocument(const std::string& name, const std::string& password) {
    TBoardData document;
    document.Product.Password.Set(password);
    const QString path = Temp(name);
    EXPECT_EQ(SaveDocument(document, path.toStdString(), 7), ZelResult::Ok);
    return path;
}

using Answer = IUiServices::Answer;

// The real radio-link exports, noting the status dialog's counter each time
// a block is written.
class WatchedRadio final : public IRadio {
  public:
    QStringList Counters;
    QString Esn;
    std::int32_t ResetRadio(std::int32_t port) override { return radio_.ResetRadio(port); }
    std::int32_t GetEsn(std::int32_t port, char* buffer) override {
        return radio_.GetEsn(port, buffer);
    }
    std::int32_t PingOptBoard(std::int32_t port, unsigned char* buffer) override {
        return radio_.PingOptBoard(port, buffer);
    }
    std::int32_t WriteData(std::int32_t port, const unsigned char* data, std::int32_t address,
                           std::int32_t count, std::int32_t resetAfter) override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<TPgmStatDlg*>(widget); status && status->isVisible()) {
                Counters << status->findChild<QLabel*>("counter")->text();
                Esn = status->findChild<QLabel*>("esn")->text();
            }
        return radio_.WriteData(port, data, address, count, resetAfter);
    }
    std::int32_t ReadData(std::int32_t port, unsigned char* data, std::int32_t address,
                          std::int32_t count) override {
        return radio_.ReadData(port, data, address, count);
    }

  private:
    TarvoRadio radio_;
};

inline TOptionImage GoldenImage() {
    std::ifstream file(TestData("golden.bin"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    TOptionImage image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

// The memory of an erased board.
inline TOptionImage ErasedImage() {
    TOptionImage image;
    image.fill(0xFF);
    return image;
}

// The simulated board on COM2, holding `memory`.
struct BoardOnCom2 {
    explicit BoardOnCom2(const TOptionImage& memory) {
        qputenv("TARVO_COM2", "sim");
        AppSettings().Port = 2;
        radioserver::SimulatedBoard("COM2")->Load(memory);
    }
    ~BoardOnCom2() { qunsetenv("TARVO_COM2"); }
};

inline std::filesystem::path RecentStore(const std::string& name) {
    const auto store =
        fs::path(testing::TempDir()) /
        ("recent-" + name + "-" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove(store);
    return store;
}

// The text of a PDF as pdftotext reads it, blanks removed.
inline std::string PdfText(const QString& pdf) {
    const QString text = pdf + QStringLiteral(".txt");
    std::string content =
        RunHostTool(QStringLiteral("pdftotext"), {HostPath(pdf), HostPath(text)}, text)
            .value_or("");
    std::erase_if(content, [](unsigned char c) { return std::isspace(c) != 0; });
    return content;
}

} // namespace guitest
