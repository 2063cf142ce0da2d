/*
 * Converts between the document's one-byte Windows-1252 texts and Qt strings, and builds pieces
 * the dialogs share: OK and Cancel buttons, line edits with a keystroke validator, a locale-aware
 * name order and path conversions. Document text is shown through ShownText and stored through
 * StoredText. The validator follows its edit's text through textChanged, so validate can compare
 * each keystroke with the text before it.
 */
#include "dialogs/dialoghelpers.h"

#include <QDir>

#include "document/windows1252.h"
#include "resources/stringtable.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

QString StringText(int id) {
    return ShownText(LoadMessage(id));
}

QString ProgramText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ShownText(std::string_view documentText) {
    return ProgramText(DocumentTextToUtf8(documentText));
}

std::string StoredText(const QString& text) {
    std::string stored;
    stored.reserve(static_cast<std::size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so each character becomes exactly one byte, or '?' when
    // Windows-1252 has none for it.
    for (const char32_t c : text.toUcs4())
        stored += static_cast<char>(CodePointToWindows1252(c).value_or('?'));
    return stored;
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool withCancel) {
    auto* buttons = new QDialogButtonBox(
        withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok,
        dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    if (withCancel)
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    return buttons;
}

QDialogButtonBox* CloseButton(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

namespace {

// True when `after` is `before` with one stretch of characters removed.
bool OnlyDeletes(const QString& before, const QString& after) {
    // Counts equal characters from the front, then from the back without overlapping the front
    // run; a single cut means the two runs cover all of after. "abcd" to "ad" gives 1 and 1,
    // making 2, so true; "abcd" to "xd" gives 0 and 1, so false.
    if (after.size() >= before.size())
        return false;
    const qsizetype limit = after.size();
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return prefix + suffix == limit;
}

} // namespace

TRuleValidator::TRuleValidator(QLineEdit* edit, Rule rule)
    : QValidator(edit), rule_(std::move(rule)), shown_(edit->text()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { shown_ = text; });
}

QValidator::State TRuleValidator::validate(QString& input, int& position) const {
    // Deletions skip the rule, so a rule that refuses an incomplete text never blocks backspace.
    if (OnlyDeletes(shown_, input))
        return Acceptable;
    const bool atEnd = position == input.size();
    const QByteArray utf8 = input.toUtf8();
    const auto text = Utf8ToDocumentText(std::string_view(utf8.constData(), utf8.size()));
    if (!text)
        return Invalid;
    const auto result = rule_(*text, atEnd);
    if (!result)
        return Invalid;
    // The rule's text replaces the input; a caret that was at the end stays there even when the
    // rule lengthened the text.
    input = ShownText(*result);
    if (atEnd)
        position = static_cast<int>(input.size());
    return Acceptable;
}

QLineEdit* RuleEdit(QWidget* parent, const char* name, int maxLength, TRuleValidator::Rule rule) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(maxLength);
    edit->setValidator(new TRuleValidator(edit, std::move(rule)));
    return edit;
}

QLineEdit* TextEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(maxLength);
    AcceptDocumentText(edit);
    return edit;
}

void AcceptDocumentText(QLineEdit* edit) {
    edit->setValidator(new TRuleValidator(
        edit, [](std::string_view text, bool) { return std::optional<std::string>(text); }));
}

bool NameBefore(const QString& first, const QString& second) {
    // The user's locale's collation; a locale of no language (C, POSIX)
    // has none but byte order, so Unicode's own collation stands in, which
    // sorts "écluse" beside "Eagle", not after "Zulu".
    const QLocale user;
    QCollator collator(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Folded first, so that letter case never decides whatever the
    // collation the system offers.
    return collator.compare(first.toCaseFolded(), second.toCaseFolded()) < 0;
}

void InsertSorted(QListWidget& list, QListWidgetItem* line) {
    // Walks up from the end past every line that sorts after the new one; an equal name stops the
    // walk, so with "a", "b", "b" a new "b" goes in at row 3.
    int row = list.count();
    while (row > 0 && NameBefore(line->text(), list.item(row - 1)->text()))
        --row;
    list.insertItem(row, line);
}

void SetTextUnchecked(QLineEdit& edit, const QString& text) {
    const QValidator* validator = edit.validator();
    // The same validator is put back afterwards, so only this text skips it; its textChanged
    // handler still records the new text as shown.
    edit.setValidator(nullptr);
    edit.setText(text);
    edit.setValidator(validator);
}

std::filesystem::path FilePath(const QString& name) {
    // Native separators go in, and the UTF-16 string keeps every character whatever the local code
    // page.
    return std::filesystem::path(QDir::toNativeSeparators(name).toStdU16String());
}

namespace {
// A path's own form: UTF-8 bytes on POSIX, UTF-16 on Windows.
[[maybe_unused]] QString NativeText(const std::string& utf8) {
    return ProgramText(utf8);
}
[[maybe_unused]] QString NativeText(const std::wstring& wide) {
    return QString::fromStdWString(wide);
}
} // namespace

QString ShownPath(const std::filesystem::path& path) {
    // path::native() is a std::string on POSIX and a std::wstring on Windows, which picks the
    // overload; the other stays unused, which [[maybe_unused]] allows.
    return NativeText(path.native());
}
