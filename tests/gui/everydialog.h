// Every dialog of the program on a document of the test's own, made and
// shown one after another, for checks that hold for all of them.
#pragma once

#include "dialogs/configsheet.h"
#include "dialogs/editchdlg.h"
#include "dialogs/pgmstatdlg.h"
#include "dialogs/productdlg.h"
#include "dialogs/sitesdlg.h"
#include "dialogs/smalldialogs.h"
#include "document/records.h"

#include <QCoreApplication>
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

namespace guitest {

// A document with a site of two channels and a bank, so that every list
// and page has lines.
inline TBoardData DocumentForEveryDialog() {
    TBoardData document;
    auto site = std::make_unique<TRfSite>();
    site->SetName("Harbour");
    for (const char* frequency : {"451.0125", "452.5"}) {
        auto channel = std::make_unique<TRfChannel>();
        channel->RxFrequency.Set(frequency);
        channel->TxFrequency.Set(frequency);
        site->Channels.Append(channel);
    }
    document.Sites.Append(site);
    auto bank = std::make_unique<TBankData>();
    bank->Name.Set("Dispatch");
    bank->Site = &document.Sites[0];
    document.Banks.Append(bank);
    return document;
}

// Calls `check(name, dialog)` on each dialog, shown with its lines filled.
inline void ForEveryDialog(const std::function<void(const std::string&, QDialog&)>& check) {
    TBoardData document = DocumentForEveryDialog();
    TRfChannel channel = document.Sites[0].Channels[0];
    QString text;
    int port = 1;
    const auto run = [&](const std::string& name, QDialog&& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        check(name, dialog);
        dialog.close();
    };
    run("product", TProductDlg(nullptr, document));
    run("RF sites", TSitesDlg(nullptr, document, 0));
    run("channel editor", TEditChDlg(nullptr, "Edit Channel", channel, 0));
    run("new site", TSiteNameDlg(nullptr, text));
    run("configuration", TConfigurationSheet(nullptr, document));
    run("serial port", TPortDlg(nullptr, port));
    run("about", TAboutDlg(nullptr));
    run("password entry", TAccessDlg(nullptr, text));
    run("new password", TPwdDlg(nullptr, document));
    run("programming status", TPgmStatDlg(nullptr));
    run("check document", TBoardCheckDlg(nullptr, {QStringLiteral("bank 1: PTT number 55501420 "
                                                                  "\u2192 the board holds 1420")}));
    bool includeDocument = false;
    run("report a problem", TReportDlg(nullptr, includeDocument));
    run("user guide", TGuideDlg(nullptr, QStringLiteral("## Guide\n\nText.\n")));
}

} // namespace guitest
