// zeltool report: the configuration sheet of a document, as HTML or as a
// PDF laid out by Qt; and the sheet writer that program --sheet shares.
#include "platform/environment.h"
#include "platform/safefile.h"
#include "sheet/sheethtml.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"
#include "tools/zeltool/sheet.h"

#if ZEL_SHEET_PDF
#include "report/reportwriter.h"

#include <QGuiApplication>
#endif

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// The PDF is laid out by Qt; a build without Qt (zeltool.exe) writes HTML.
constexpr bool kPdf = ZEL_SHEET_PDF;

#if ZEL_SHEET_PDF
std::unique_ptr<QGuiApplication>& SheetApplication() {
    static std::unique_ptr<QGuiApplication> application;
    return application;
}
#endif

bool IsHtmlName(const std::string& output) {
    const std::string extension = std::filesystem::path(output).extension().string();
    return output == "-" || extension == ".html" || extension == ".htm";
}

} // namespace

void CloseSheetWriter() {
#if ZEL_SHEET_PDF
    SheetApplication().reset();
#endif
}

std::string SheetNameProblem(const std::string& output) {
    if (IsHtmlName(output) || (kPdf && std::filesystem::path(output).extension() == ".pdf"))
        return {};
    return output + (kPdf ? ": the sheet is written as .pdf or .html"
                          : ": this build writes the sheet as .html");
}

namespace {

// The sheet's bytes for a file of this name: the HTML, or the PDF made of it.
int RenderSheet(const std::string& html, const std::string& output, std::string& bytes) {
    if (IsHtmlName(output)) {
        bytes = html;
        return status::Ok;
    }
    if (const std::string problem = SheetNameProblem(output); !problem.empty())
        return Fail(status::Usage, problem);
#if ZEL_SHEET_PDF
    // Laying out text needs the fonts of a GUI application, not a display;
    // one application serves every sheet of the run.
    auto& application = SheetApplication();
    if (!application) {
#ifndef Q_OS_WIN
        // Without a display. Windows' own platform needs none, and its
        // offscreen one has no fonts to lay the sheet out in.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            SetVariable("QT_QPA_PLATFORM", "offscreen");
#endif
        // Qt's notes about the session (no runtime directory, ...) are not
        // the user's business here; its errors still show.
        qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg)
                    std::cerr << "zeltool: " << message.toStdString() << "\n";
            });
        static int argc = 1;
        static char name[] = "zeltool";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QByteArray pdf = ReportPdf(html);
    bytes.assign(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    return status::Ok;
#else
    return status::Usage;
#endif
}

} // namespace

int WriteSheet(const std::string& html, const std::string& output) {
    std::string bytes;
    if (const int rendered = RenderSheet(html, output, bytes); rendered != status::Ok)
        return rendered;
    // Standard output takes the sheet as HTML.
    return WriteOutput(output, bytes);
}

int WriteNewSheet(const std::string& html, const std::filesystem::path& wanted, std::string& made) {
    std::string bytes;
    if (const int rendered = RenderSheet(html, wanted.string(), bytes); rendered != status::Ok)
        return rendered;
    std::filesystem::path path;
    const WriteResult written = WriteNewFile(wanted, bytes, path);
    made = path.string();
    if (written == WriteResult::Ok)
        return status::Ok;
    return Fail(status::CannotWrite, "cannot write " + made + ": " + DescribeWriteResult(written));
}

Command AddReport(CLI::App& tool) {
    struct Options {
        std::string File;
        std::string Output;
        PasswordGate Gate;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand(
        "report", "Write a configuration sheet of a document for the customer's records");
    command->add_option("FILE", o->File, "Document")->required();
    command
        ->add_option("-o,--output", o->Output,
                     "OUT.pdf, OUT.html, or - for HTML on standard output")
        ->required();
    o->Gate.AddOption(command);
    return {
        command, [o] {
            if (const int same = RefuseSameFile(o->File, o->Output); same != status::Ok)
                return same;
            std::unique_ptr<TBoardData> document;
            if (const int loaded = LoadUnlocked(o->File, document, o->Gate); loaded != status::Ok)
                return loaded;
            return WriteSheet(ConfigurationSheetHtml(
                                  *document, {std::filesystem::path(o->File).filename().string(),
                                              ReportTimestamp(), std::nullopt}),
                              o->Output);
        }};
}
