/*
 * Places, sizes and names the program's dialogs. TCenterDlg ties the helpers together on its first
 * show: it names lists by their labels, fixes the layout's size, moves itself to the centre of the
 * main window, and only then calls SetupWindow. Its accept closes the dialog only when CanClose
 * agrees.
 */
#include "dialogs/centerdlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QWidget>

QPoint CenterPosition(const QRect& mainFrame, const QSize& dialog) {
    // A frame at left 100, width 800 and a dialog 300 wide give x = 100 + 250 = 350; a dialog 900
    // wide gives 100 - 50 = 50.
    return {mainFrame.left() + (mainFrame.width() - dialog.width()) / 2,
            mainFrame.top() + (mainFrame.height() - dialog.height()) / 2};
}

QWidget* MainWindowOf(QWidget* widget) {
    QWidget* window = widget != nullptr ? widget->window() : nullptr;
    // Climbs owner windows until a QMainWindow or a window without a parent; that last window is
    // returned even when it is not a main window.
    while (window != nullptr && qobject_cast<QMainWindow*>(window) == nullptr &&
           window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

namespace {

// The text that labels `control` for a person: the label whose buddy it
// is, or the title of a box that holds it alone; without "&" and ":".
QString LabelOf(const QWidget& control) {
    QString text;
    QWidget* parent = control.parentWidget();
    if (parent == nullptr)
        return text;
    // When several labels name this control as buddy, the last one found wins.
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == &control)
            text = label->text();
    // The box title is used only when no buddy label was found and every other focusable child in
    // the box's window lies within this control.
    if (const auto* box = qobject_cast<QGroupBox*>(parent); text.isEmpty() && box != nullptr) {
        bool alone = true;
        for (const QWidget* child : box->findChildren<QWidget*>())
            alone =
                alone && (child == &control || control.isAncestorOf(child) ||
                          child->focusPolicy() == Qt::NoFocus || child->window() != box->window());
        if (alone)
            text = box->title();
    }
    // Removes each '&' not followed by another, so "&&" keeps one literal '&'; then trims and
    // drops a trailing colon.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.trimmed().remove(QRegularExpression(QStringLiteral(":$")));
}

} // namespace

void NameListsByLabels(QWidget& window) {
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        // Names set already are kept; only empty ones are filled.
        if (combo->accessibleName().isEmpty())
            combo->setAccessibleName(LabelOf(*combo));
        if (QLineEdit* edit = combo->lineEdit();
            edit != nullptr && edit->accessibleName().isEmpty())
            edit->setAccessibleName(combo->accessibleName());
    }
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
    // setUp_ makes a later show skip this block, so a dialog shown again is not re-centred or set
    // up twice.
    if (setUp_)
        return;
    setUp_ = true;
    NameListsByLabels(*this);
    // The layout that the derived dialog made keeps the size fixed too.
    if (layout() != nullptr) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        // Activated before frameGeometry is read below, so the centring uses the dialog's final
        // size.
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
