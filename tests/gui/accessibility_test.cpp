// Every focusable control of every dialog has a name that a screen reader
// reads ("Receive frequency", not "edit"), asked of Qt's accessibility
// interface as a screen reader asks it.
#include "app/zelwindow.h"
#include "gui/everydialog.h"
#include "gui/fakeui.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// What a screen reader says for `widget`: the name it was given, or the
// one Qt's accessibility interface reads. Qt on Linux names a list by the
// entry it shows and leaves its label to the label relation, which counts
// only when it is a label of its own, not a box around several controls.
QString Spoken(QWidget& widget, QAccessibleInterface& accessible) {
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName();
    QString name = accessible.text(QAccessible::Name).trimmed();
    if (const auto* combo = qobject_cast<QComboBox*>(&widget);
        combo != nullptr && name == combo->currentText().trimmed())
        name.clear();
    for (const auto& [label, relation] : accessible.relations(QAccessible::Label))
        if (name.isEmpty() && qobject_cast<QLabel*>(label->object()) != nullptr)
            name = label->text(QAccessible::Name).trimmed();
    return name;
}

// The focusable controls of `window` that a screen reader would read
// without a name.
std::vector<std::string> Unnamed(QWidget& window) {
    std::vector<std::string> unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabledTo(&window) ||
            !widget->isVisibleTo(&window) || qobject_cast<QTabBar*>(widget) != nullptr)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // Scroll bars belong to the control that owns them.
        if (accessible == nullptr || !accessible->isValid() ||
            accessible->role() == QAccessible::ScrollBar)
            continue;
        if (Spoken(*widget, *accessible).isEmpty())
            unnamed.push_back(widget->metaObject()->className() + std::string(" ") +
                              widget->objectName().toStdString());
    }
    return unnamed;
}

} // namespace

TEST(Accessibility, EveryControlOfEveryDialogHasAName) {
    guitest::ForEveryDialog([](const std::string& name, QDialog& dialog) {
        std::vector<std::string> unnamed;
        // A tabbed dialog's pages are each walked while shown.
        if (auto* pages = dialog.findChild<QTabWidget*>()) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                for (const auto& control : Unnamed(*pages->widget(page)))
                    unnamed.push_back(control);
            }
        } else {
            unnamed = Unnamed(dialog);
        }
        EXPECT_TRUE(unnamed.empty()) << name << ": " << testing::PrintToString(unnamed);
    });
}
