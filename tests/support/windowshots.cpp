/*
 * Renders a list of windows to PNG files or, with --check, compares the stored files with windows
 * built anew. windowShotsMain() prepares the environment, creates the application and only then
 * asks for the list. render() and check() build each window under its own temporary root and carry
 * on after a failed one, so the report covers the full list. Their result becomes the exit code.
 */
#include "windowshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

#include "temproot.h"
#include "testenvironment.h"

namespace {

QSize windowSize(QWidget &window)
{
    // The size is final only after the window is shown and its pending layout events have run.
    window.show();
    QApplication::processEvents();
    return window.size();
}

bool render(const std::vector<WindowShot> &shots, const QString &folder, QTextStream &out)
{
    QDir().mkpath(folder);
    bool ok = true;
    for (const WindowShot &shot : shots) {
        // Declared before the window so that it is destroyed after it; the window still has its
        // root while closing.
        const TempRoot root;
        const std::unique_ptr<QWidget> window = shot.make();
        // Called to show and lay out the window before grab(); the size itself is not needed here.
        windowSize(*window);
        const QString file = folder + QLatin1Char('/') + QLatin1String(shot.name) + QLatin1String(".png");
        const bool saved = window->grab().toImage().save(file, "PNG");
        out << (saved ? "wrote " : "FAILED to write ") << file << '\n';
        ok = ok && saved;
    }
    return ok;
}

bool oneColour(const QImage &image)
{
    // Needs an image with at least one pixel; check() rules out a null image first.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

bool check(const std::vector<WindowShot> &shots, const QString &folder, QTextStream &out)
{
    bool ok = true;
    for (const WindowShot &shot : shots) {
        const TempRoot root;
        const std::unique_ptr<QWidget> window = shot.make();
        const QSize expected = windowSize(*window);
        const QString file = folder + QLatin1Char('/') + QLatin1String(shot.name) + QLatin1String(".png");
        const QImage image(file);
        QString fault;
        // The tests run from the most basic to the most detailed, and only the first fault is
        // reported.
        if (image.isNull())
            fault = QStringLiteral("missing or unreadable");
        else if (image.size() != expected)
            fault = QStringLiteral("size %1x%2, window %3x%4")
                        .arg(image.width()).arg(image.height()).arg(expected.width()).arg(expected.height());
        else if (oneColour(image))
            fault = QStringLiteral("one colour only");
        out << file << ": " << (fault.isEmpty() ? QStringLiteral("ok") : fault) << '\n';
        ok = ok && fault.isEmpty();
    }
    return ok;
}

} // namespace

int windowShotsMain(int argc, char **argv, const char *program,
                    const std::function<std::vector<WindowShot>()> &listShots)
{
    // Must come before QApplication, which picks its platform from QT_QPA_PLATFORM while being
    // constructed.
    prepareTestEnvironment();
    QApplication app(argc, argv);
    const std::vector<WindowShot> shots = listShots();
    QStringList args = app.arguments().mid(1);
    // Removing the flag lets it stand before or after the folder, which must then be the only
    // argument left. Exit code 2 means wrong usage, 1 a failed shot.
    const bool checking = args.removeAll(QStringLiteral("--check")) > 0;
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: " << program << " [--check] <folder>\n";
        return 2;
    }
    QTextStream out(stdout);
    return (checking ? check(shots, args[0], out) : render(shots, args[0], out)) ? 0 : 1;
}
