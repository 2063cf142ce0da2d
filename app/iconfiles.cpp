// zel-icon-files: writes the program's icon for installation:
// zel-icon-files DIRECTORY SIZE... gives DIRECTORY/SIZExSIZE.png for each,
// and DIRECTORY/quarvelin-zel.ico holding them all (for Windows: the
// program's file, its documents, its installer).
#include "app/programicon.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Append16(QByteArray& bytes, unsigned value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

void Append32(QByteArray& bytes, unsigned value) {
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

// An icon file of PNG images, as Windows reads them since Vista: the
// directory of images, then each image's PNG bytes.
QByteArray IconFile(const std::vector<std::pair<int, QByteArray>>& images) {
    QByteArray file;
    Append16(file, 0);
    Append16(file, 1); // an icon, not a cursor
    Append16(file, static_cast<unsigned>(images.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (const auto& [size, png] : images) {
        file.append(static_cast<char>(size >= 256 ? 0 : size)); // 0 means 256
        file.append(static_cast<char>(size >= 256 ? 0 : size));
        file.append('\0'); // no palette
        file.append('\0');
        Append16(file, 1);  // planes
        Append16(file, 32); // bits a pixel
        Append32(file, static_cast<unsigned>(png.size()));
        Append32(file, offset);
        offset += static_cast<unsigned>(png.size());
    }
    for (const auto& image : images)
        file.append(image.second);
    return file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zel-icon-files DIRECTORY SIZE...\n");
        return 64;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(directory.path());
    std::vector<std::pair<int, QByteArray>> images;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString file = directory.filePath(QStringLiteral("%1x%1.png").arg(size));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (size <= 0 || size > 256 || !ProgramIconImage(size).save(&buffer, "PNG") ||
            !ProgramIconImage(size).save(file)) {
            std::fprintf(stderr, "zel-icon-files: cannot write %s\n", qPrintable(file));
            return 73;
        }
        images.emplace_back(size, png);
    }
    QFile icon(directory.filePath(QStringLiteral("quarvelin-zel.ico")));
    if (!icon.open(QIODevice::WriteOnly) || icon.write(IconFile(images)) < 0 || !icon.flush()) {
        std::fprintf(stderr, "zel-icon-files: cannot write %s\n", qPrintable(icon.fileName()));
        return 73;
    }
    return 0;
}
