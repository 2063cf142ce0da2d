#include "dialogs/centerdlg.h"

#include <QLayout>
#include <QMainWindow>
#include <QWidget>

QPoint CenterPosition(const QRect& mainFrame, const QSize& dialog) {
    return {mainFrame.left() + (mainFrame.width() - dialog.width()) / 2,
            mainFrame.top() + (mainFrame.height() - dialog.height()) / 2};
}

QWidget* MainWindowOf(QWidget* widget) {
    QWidget* window = widget != nullptr ? widget->window() : nullptr;
    while (window != nullptr && qobject_cast<QMainWindow*>(window) == nullptr &&
           window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

void KeepSize(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setSizeGripEnabled(false);
    if (dialog.layout() != nullptr)
        dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TCenterDlg::TCenterDlg(QWidget* parent) : QDialog(parent) {
    KeepSize(*this);
}

void TCenterDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (setUp_)
        return;
    setUp_ = true;
    // The layout that the derived dialog made keeps the size fixed too.
    if (layout() != nullptr) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        layout()->activate();
    }
    QWidget* main = MainWindowOf(parentWidget());
    if (main != nullptr)
        move(CenterPosition(main->frameGeometry(), frameGeometry().size()));
    SetupWindow();
}

void TCenterDlg::accept() {
    if (CanClose())
        QDialog::accept();
}
