/*
 * Routes message boxes, file choice, printing and modal dialogs through whichever IUiServices is
 * installed. Ui falls back to a built-in QtUiServices when none is installed. QtUiServices maps
 * the interface's icon and button enums onto QMessageBox and maps the button clicked back to an
 * Answer. Each file method runs a modal QFileDialog with its own filter, and for saving its own
 * default extension. It returns the first file chosen, or an empty string when the user cancels.
 */
#include "dialogs/uiservices.h"

#include "dialogs/centerdlg.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>

namespace {

// Stays null until SetUiServices is called. It is only borrowed, so the services must outlive
// their use; passing nullptr returns to the fallback.
IUiServices* installed = nullptr;

// Lists both cases of the extension, for file systems that tell them apart.
const QString kFilter = QStringLiteral("PRO-ZEL Files (*.ZEL *.zel)");

} // namespace

int MessageWidth(const QString& title, const QFontMetrics& metrics) {
    // Room for the title beside the frame's buttons, so it is never cut.
    return metrics.horizontalAdvance(title) + 160;
}

namespace {} // namespace

IUiServices& Ui() {
    // Created on the first call that finds nothing installed, and then kept for the program's
    // life.
    static QtUiServices fallback;
    return installed != nullptr ? *installed : fallback;
}

void SetUiServices(IUiServices* services) {
    installed = services;
}

IUiServices::Answer QtUiServices::Message(QWidget* owner, const QString& text,
                                          const QString& caption, Icon icon, Buttons buttons,
                                          const QString& detail) {
    QMessageBox box(owner);
    const QString title = caption.isEmpty() ? kProgramTitle : caption;
    box.setWindowTitle(title);
    // Texts from the string table separate sentences with a carriage return.
    QString shown = text;
    // Replaces in the copy; `text` itself is const.
    box.setText(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    box.setDetailedText(detail);
    // Icon::None gets no icon.
    box.setIcon(icon == Icon::Exclamation ? QMessageBox::Warning
                : icon == Icon::Question  ? QMessageBox::Question
                                          : QMessageBox::NoIcon);
    // Buttons::Ok gives a single OK button.
    if (buttons == Buttons::YesNoCancel)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    else
        box.setStandardButtons(QMessageBox::Ok);
    // A message box sizes itself to its text; a spacer across its grid (laid
    // out anew by the icon and buttons, so added last) keeps it wide enough
    // for the whole caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MessageWidth(title, box.fontMetrics()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    KeepSize(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Any other result, including the OK button, reads as Ok.
    default:
        return Answer::Ok;
    }
}

void QtUiServices::Beep() {
    QApplication::beep();
}

QString QtUiServices::OpenFileName(QWidget* owner, const QString& current) {
    QFileDialog dialog(owner, QString(), current, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // value(0) gives an empty string when no file was selected.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtUiServices::SaveFileName(QWidget* owner, const QString& current) {
    QFileDialog dialog(owner, QString(), current, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Asks before overwriting and adds the extension when none is typed.
    dialog.setDefaultSuffix(QStringLiteral("zel"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtUiServices::ImageFileName(QWidget* owner) {
    QFileDialog dialog(owner, QString(), QString(),
                       QStringLiteral("Option-board images (*.bin);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtUiServices::CsvFileName(QWidget* owner, const QString& current, bool save) {
    QFileDialog dialog(owner, QString(), current,
                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    // Reading needs an existing file; writing allows a new name and adds ".csv" when none is
    // typed.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("csv"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtUiServices::ReportFileName(QWidget* owner, const QString& suggested) {
    QFileDialog dialog(owner, QString(), suggested, QStringLiteral("ZIP archives (*.zip)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtUiServices::ExportFileName(QWidget* owner, const QString& current) {
    QFileDialog dialog(owner, QString(), current, QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool QtUiServices::Print(QWidget* owner, const std::function<void(QPrinter&)>& print) {
    // Prints at the printer's high resolution.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    // The print callback runs only when the user accepts the print dialog.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(printer);
    return true;
}

// Runs the dialog through this interface, so that an installed fake can answer in its place.
int QtUiServices::Exec(QDialog& dialog) {
    return dialog.exec();
}
