/*
 * Edits one RF channel in a dialog: receive and transmit frequency fields with step arrows and
 * CTCSS lists, a channel spacing choice and a Q-Lift box. The constructor builds the widgets and
 * the Tab order. SetupWindow fills both tone lists and copies the channel's values into the
 * controls. The arrow buttons and the Up/Down keys both go through Step, which replaces the
 * field's text with the stepped value. The channel is held by reference and written only in
 * CanClose, after both frequencies pass their checks.
 */
#include "dialogs/editchdlg.h"

#include "dialogs/dialoghelpers.h"
#include "dialogs/listfill.h"
#include "dialogs/rules.h"
#include "dialogs/uiservices.h"
#include "document/limits.h"
#include "document/records.h"
#include "programming/encodings.h"
#include "programming/fieldrules.h"
#include "resources/stringtable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

// Every edit of the field is passed through FilterFrequencyInput, which keeps, rebuilds or refuses
// the new text.
TFqValidator::TFqValidator(QLineEdit* edit) : TRuleValidator(edit, FilterFrequencyInput) {}

TFqEdit::TFqEdit(QWidget* parent) : QLineEdit(parent) {
    // The field's own length cap; when the caret is at the end, the filter also cuts a rebuilt
    // text to 9 characters.
    setMaxLength(static_cast<int>(limits::kFrequency));
    // The validator is a child of the field, so it is destroyed with the field.
    setValidator(new TFqValidator(this));
}

void TFqEdit::SetFrequency(const QString& text) {
    SetTextUnchecked(*this, text);
}

// Up and Down are consumed here and never reach QLineEdit, so they step the value instead of
// moving the caret: Up emits StepRequested(1), Down StepRequested(-1). All other keys get the
// normal line edit handling.
void TFqEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        emit StepRequested(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

// A frequency field with its arrows in a group of its own, followed by the
// group's CTCSS list: the field comes first in the group, so the group's
// mnemonic leads to it, and Tab runs field, arrows, list.
QGroupBox* DirectionGroup(QWidget* parent, const QString& title, const char* name,
                          const QString& accessibleName, TFqEdit*& field, QComboBox*& tones,
                          const std::function<void(int)>& step) {
    auto* group = new QGroupBox(title, parent);
    auto* row = new QWidget(group);
    // Gives the field the object name "rxFrequency" or "txFrequency", built from `name`.
    field = Named(new TFqEdit(row), (std::string(name) + "Frequency").c_str());
    field->setAccessibleName(accessibleName + QObject::tr(" frequency"));
    // The field is the connection's context, so the step callback is dropped when the field is
    // destroyed.
    QObject::connect(field, &TFqEdit::StepRequested, field, step);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    // Two buttons with deltas +1 and -1, named from `name` plus "Up" or "Down" (for example
    // "rxUp"). The dialog constructor looks up these names with findChild to set the Tab order.
    for (const auto& [arrow, delta, suffix, words] :
         {std::tuple{Qt::UpArrow, 1, "Up", QObject::tr(" frequency up")},
          std::tuple{Qt::DownArrow, -1, "Down", QObject::tr(" frequency down")}}) {
        auto* button = new QToolButton(row);
        button->setArrowType(arrow);
        button->setObjectName(QString::fromLatin1(name) + QString::fromLatin1(suffix));
        button->setAccessibleName(accessibleName + words);
        // Auto-repeat: holding a button down fires clicked repeatedly, giving one step per repeat.
        button->setAutoRepeat(true);
        // The init-capture `delta = delta` is needed because C++17 lambdas cannot capture a
        // structured binding directly.
        QObject::connect(button, &QToolButton::clicked, row,
                         [step, delta = delta] { step(delta); });
        layout->addWidget(button);
    }
    // The list is added after the row, so the group reads field, arrows, list, as the Tab order
    // also expects.
    tones = Named(new QComboBox(group), (std::string(name) + "Ctcss").c_str());
    tones->setAccessibleName(accessibleName + QObject::tr(" CTCSS"));
    auto* form = new QFormLayout(group);
    form->addRow(QObject::tr("Frequency:"), row);
    form->addRow(QObject::tr("CTCSS:"), tones);
    return group;
}

} // namespace

// The step lambdas read rxFrequency_ and txFrequency_ only when called, after DirectionGroup has
// set those members through its reference parameter.
TEditChDlg::TEditChDlg(QWidget* parent, const QString& caption, TRfChannel& channel, int voidSpecs)
    : TCenterDlg(parent), channel_(channel), voidSpecs_(voidSpecs) {
    setWindowTitle(caption);
    auto* receiver = DirectionGroup(this, tr("&Receiver"), "rx", tr("Receive"), rxFrequency_,
                                    rxCtcss_, [this](int d) { Step(rxFrequency_, d); });
    auto* transmitter = DirectionGroup(this, tr("&Transmitter"), "tx", tr("Transmit"), txFrequency_,
                                       txCtcss_, [this](int d) { Step(txFrequency_, d); });

    // Automatic radio buttons of one group: a click or Space on the checked
    // one keeps it, the arrow keys move along them. A channel stored with
    // none set shows none until one is chosen.
    auto* spacing = new QGroupBox(tr("Channel &Spacing"), this);
    spacing12k5_ = Named(new QRadioButton(tr("12.5 kHz"), spacing), "spacing12k5");
    spacing20k_ = Named(new QRadioButton(tr("20 kHz"), spacing), "spacing20k");
    spacing25k_ = Named(new QRadioButton(tr("25 kHz"), spacing), "spacing25k");
    // A QButtonGroup is exclusive by default, so checking one spacing button unchecks the others.
    auto* spacingGroup = new QButtonGroup(this);
    auto* spacingLayout = new QVBoxLayout(spacing);
    for (QRadioButton* button : {spacing12k5_, spacing20k_, spacing25k_}) {
        spacingGroup->addButton(button);
        spacingLayout->addWidget(button);
    }
    auto* audio = new QGroupBox(tr("&Audio"), this);
    qLift_ = Named(new QCheckBox(tr("Q-Lift"), audio), "qLift");
    (new QVBoxLayout(audio))->addWidget(qLift_);

    auto* grid = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(receiver);
    left->addWidget(transmitter);
    auto* right = new QVBoxLayout;
    right->addWidget(spacing);
    right->addWidget(audio);
    right->addStretch();
    grid->addLayout(left);
    grid->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* buttons = OkCancelButtons(this);
    layout->addWidget(buttons);

    // Tab runs as the controls stand: receive frequency, its arrows, its
    // CTCSS, the same for transmit, the spacing, Q-Lift, OK, Cancel.
    const QList<QWidget*> order = {rxFrequency_,
                                   findChild<QWidget*>("rxUp"),
                                   findChild<QWidget*>("rxDown"),
                                   rxCtcss_,
                                   txFrequency_,
                                   findChild<QWidget*>("txUp"),
                                   findChild<QWidget*>("txDown"),
                                   txCtcss_,
                                   spacing12k5_,
                                   spacing20k_,
                                   spacing25k_,
                                   qLift_,
                                   buttons->button(QDialogButtonBox::Ok),
                                   buttons->button(QDialogButtonBox::Cancel)};
    // Links each widget to the next one, so the 14 widgets in the list take 13 setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TEditChDlg::SetupWindow() {
    // Both lists must be filled before the findText lookups below, which choose a line from these
    // entries.
    FillFromStrings(*txCtcss_, strings::kTones);
    FillFromStrings(*rxCtcss_, strings::kTones);
    auto show = [](TFqEdit* field, QComboBox* tones, std::string_view frequency,
                   std::string_view tone) {
        field->SetFrequency(ShownText(frequency));
        // The stored tone only has to match the start of a list line, and the first such line is
        // chosen. With no match, the list keeps whatever selection the fill left.
        const int line = tones->findText(ShownText(tone), Qt::MatchStartsWith);
        if (line >= 0)
            tones->setCurrentIndex(line);
    };
    show(rxFrequency_, rxCtcss_, channel_.RxFrequency.View(), channel_.RxCtcss.View());
    show(txFrequency_, txCtcss_, channel_.TxFrequency.View(), channel_.TxCtcss.View());
    // The group shows one: of several set, the last, as the record reads.
    spacing12k5_->setChecked(channel_.Spacing12k5 != 0);
    spacing20k_->setChecked(channel_.Spacing20k != 0);
    spacing25k_->setChecked(channel_.Spacing25k != 0);
    qLift_->setChecked(channel_.QLift != 0);
}

// The shown text is converted to its stored form, stepped by StepFrequencyText and shown again
// through SetFrequency, so the typing filter's reformatting is not applied.
void TEditChDlg::Step(TFqEdit* field, int steps) {
    field->SetFrequency(ShownText(StepFrequencyText(StoredText(field->text()), steps)));
}

bool TEditChDlg::CanClose() {
    // Each text is cut to 255 characters before conversion. Both frequencies must pass the
    // one-number test and CheckFreqSpec before anything is written.
    const std::string tx = StoredText(txFrequency_->text().left(255));
    const std::string rx = StoredText(rxFrequency_->text().left(255));
    // A text that is not one number would be read by its leading number
    // alone: "45.0.0125" would program 45 MHz while the list shows the text.
    if (!IsOneDecimalNumber(tx) || !IsOneDecimalNumber(rx) ||
        CheckFreqSpec(tx, 1, nullptr, voidSpecs_) != 0 ||
        CheckFreqSpec(rx, 2, nullptr, voidSpecs_) != 0) {
        Warn(this, StringText(strings::kInvalidFrequencies));
        return false;
    }
    // The channel is written only after every check has passed, so a refused close leaves the
    // channel unchanged.
    channel_.TxFrequency.Set(tx);
    channel_.TxCtcss.Set(StoredText(txCtcss_->currentText()));
    channel_.RxFrequency.Set(rx);
    channel_.RxCtcss.Set(StoredText(rxCtcss_->currentText()));
    // Each flag is stored as 1 or 0 from its control's checked state.
    channel_.Spacing12k5 = spacing12k5_->isChecked() ? 1 : 0;
    channel_.Spacing20k = spacing20k_->isChecked() ? 1 : 0;
    channel_.Spacing25k = spacing25k_->isChecked() ? 1 : 0;
    channel_.QLift = qLift_->isChecked() ? 1 : 0;
    return true;
}
