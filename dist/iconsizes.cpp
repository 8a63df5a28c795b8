// Writes an icon in the sizes of the hicolor theme:
//   desktop_iconsizes SOURCE.png OUTDIR NAME SIZE...
// gives OUTDIR/<size>x<size>/apps/NAME.png for every size.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

// Loads one image and writes a scaled PNG of it for each size on the command line, stopping at the
// first failure. Exit code 2 means wrong usage or a bad size, 1 an image that could not be read or
// written; icons written before the failure stay on disk.
int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SOURCE OUTDIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        // toInt() gives 0 for text that is not a number, so the check below refuses "abc" as well
        // as "0".
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = outDir + QStringLiteral("/%1x%1/apps").arg(size);
        // Each size is scaled from the source, not from the previous result, so losses do not add
        // up.
        const QImage scaled = source.convertToFormat(QImage::Format_ARGB32)
                                  .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(dir) || !scaled.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
