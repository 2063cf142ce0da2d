// Programs of the machine the tests run on (pdftotext, python3), to read
// what the program wrote as an independent reader would. A Windows program
// under Wine cannot start them with their arguments intact, so there the
// files stay in the tests' folder (TEST_TMPDIR) and scripts/windows-check
// reads them with the same programs once the suite has run.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace guitest {

// A file as the host program names it: a path on Wine's Z: drive is the
// Unix path it stands for.
inline QString HostPath(const QString& path) {
    if (path.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
        return QString(path.mid(2)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// Whether the host's programs can be run from this test.
inline constexpr bool kHostToolsReachable =
#ifdef _WIN32
    false;
#else
    true;
#endif

// Runs the host program `name` with `arguments` (in which it is told to
// write `output`); what it wrote there, or nothing when it is missing or
// does not end with status 0 (which fails the test).
inline std::optional<std::string> RunHostTool(const QString& name, const QStringList& arguments,
                                              const QString& output) {
    QFile::remove(output);
    const QString program = QStandardPaths::findExecutable(name);
    const int status = program.isEmpty() ? -1 : QProcess::execute(program, arguments);
    EXPECT_EQ(status, 0) << name.toStdString() << " did not run as asked";
    QFile file(output);
    if (status != 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

} // namespace guitest
