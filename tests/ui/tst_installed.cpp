// The program as a user gets it: installed by cmake --install into a fresh prefix, or
// unpacked from its Debian package. The desktop's own validators judge the installed
// files, and the installed program starts, finds its help and keeps its settings per user.
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/TempDir.h"

using tolmi::testing::TempDir;

namespace {

struct Outcome {
    bool finished = false;
    int code = -1;
    QString out;
    QString err;
    QString Said() const { return out + err; }
};

Outcome Run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome o;
    o.finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    o.code = p.exitCode();
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const QString kId = QStringLiteral(TOLMI_APP_ID);

// The files a desktop installation needs, relative to the prefix.
QStringList ExpectedFiles() {
    QStringList files{"bin/tolmi",
                      "share/tolmi/tolmi.hlp",
                      "share/tolmi/tolmi-en.hlp",
                      "share/tolmi/translations/tolmi_en.qm",
                      "share/applications/" + kId + ".desktop",
                      "share/metainfo/" + kId + ".metainfo.xml",
                      "share/man/man1/tolmi.1.gz",
                      "share/doc/tolmi/copyright",
                      "share/doc/tolmi/changelog.gz",
                      "share/icons/hicolor/scalable/apps/" + kId + ".svg"};
    for (int size : {16, 32, 48, 64, 128, 256}) {
        files << QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kId);
    }
    return files;
}

// The installed program, started on the offscreen platform with its own drive C:, data
// and runtime directories below `home`: it opens its window, closes it at once (the
// screenshot script's go file is there from the start) and so writes its settings.
void StartAndClose(const QString& tolmi, const TempDir& home) {
    const std::string drives = home.File("drives.ini", "[Drives]\nC=fixed " + home.Dir("c") +
                                                           "\n[Windows]\nDirectory=C:\\WINDOWS\n");
    home.Dir("c/WINDOWS");
    home.File("shot.go");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TOLMI_DRIVES", Q(drives));
    env.insert("TOLMI_RUNTIME_DIR", Q(home.Dir("runtime")));
    env.insert("XDG_DATA_HOME", Q(home / "data"));
    env.insert("TOLMI_AUTO_ANSWER", "1");
    env.insert("TOLMI_SCREENSHOT", Q(home / "shot"));
    const Outcome run = Run(tolmi, {}, env);
    QVERIFY2(run.finished && run.code == 0, qPrintable(run.Said()));
}

// What every installed tree must show, wherever its prefix: the files, the program's
// answers, and its settings kept in the per-user directory, never beside the program.
void CheckInstalledProgram(const QString& prefix) {
    for (const QString& file : ExpectedFiles()) {
        QVERIFY2(QFileInfo(prefix + "/" + file).isFile(), qPrintable(prefix + "/" + file));
    }
    const QString tolmi = prefix + "/bin/tolmi";
    const Outcome version = Run(tolmi, {"--version"});
    QCOMPARE(version.out, QString("tolmi 1.00\n"));
    const Outcome help = Run(tolmi, {"--help"});
    QVERIFY2(help.code == 0 &&
                 help.out.endsWith(QString::fromUtf8("ヘルプ / Help: ") +
                                   QDir::cleanPath(prefix + "/share/tolmi/tolmi.hlp") + "\n"),
             qPrintable(help.Said()));

    TempDir home;
    StartAndClose(tolmi, home);
    if (QTest::currentTestFailed()) return;
    QVERIFY(std::filesystem::is_regular_file(home / "data/tolmi/tolmi.ini"));
    QVERIFY(!QFileInfo::exists(prefix + "/bin/tolmi.ini"));
}

}  // namespace

class TestInstalled : public QObject {
    Q_OBJECT
  private slots:
    void installedTreePassesTheValidatorsAndRuns() {
        TempDir dir;
        const QString prefix = Q(dir / "prefix");
        const Outcome install =
            Run(TOLMI_CMAKE, {"--install", TOLMI_BUILD_DIR, "--prefix", prefix});
        QVERIFY2(install.finished && install.code == 0, qPrintable(install.Said()));

        // Nothing is installed but what a desktop program needs.
        QStringList installed;
        QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) installed << QDir(prefix).relativeFilePath(it.next());
        installed.sort();
        QStringList expected = ExpectedFiles();
        expected.sort();
        QCOMPARE(installed, expected);

        // A hint (the entry is in two main categories, as asked) is no complaint.
        const Outcome desktop =
            Run("desktop-file-validate", {prefix + "/share/applications/" + kId + ".desktop"});
        QVERIFY2(desktop.finished && desktop.code == 0, qPrintable(desktop.Said()));
        QVERIFY2(!desktop.Said().contains("error") && !desktop.Said().contains("warning"),
                 qPrintable(desktop.Said()));
        const Outcome metainfo =
            Run("appstreamcli",
                {"validate", "--no-net", prefix + "/share/metainfo/" + kId + ".metainfo.xml"});
        QVERIFY2(metainfo.finished && metainfo.code == 0, qPrintable(metainfo.Said()));
        const Outcome tree = Run("appstreamcli", {"validate-tree", "--no-net", prefix});
        QVERIFY2(tree.finished && tree.code == 0, qPrintable(tree.Said()));

        // The entry starts the program by name, without a field code: it takes a pattern
        // after /f, not file names.
        QFile entry(prefix + "/share/applications/" + kId + ".desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        for (const char* line : {"Exec=tolmi\n", "Categories=Utility;System;\n",
                                 "Name[ja]=トルミ\n", "Icon=" TOLMI_APP_ID "\n"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        }
        QFile meta(prefix + "/share/metainfo/" + kId + ".metainfo.xml");
        QVERIFY(meta.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(meta.readAll());
        QVERIFY(xml.contains("<release version=\"1.00\""));
        QCOMPARE(xml.count("<screenshot"), 4);  // <screenshots> and its three pictures

        CheckInstalledProgram(prefix);
    }

    // Every size is the monitoring picture drawn for that size: at 32 px the window's own
    // 16-colour picture, above it a smooth drawing (edges of partial cover), never the 32 px
    // pixels enlarged; the scalable icon renders the same face.
    void iconsAreDrawnForTheirSize() {
        const QString hicolor = TOLMI_BUILD_DIR "/ui/hicolor";
        auto load = [&](int size) {
            return QImage(QString("%1/%2x%2/apps/%3.png").arg(hicolor).arg(size).arg(kId))
                .convertToFormat(QImage::Format_ARGB32);
        };
        auto orange = [](const QColor& c) {
            return c.alpha() == 255 && c.red() > 200 && c.green() > 100 && c.blue() < 100;
        };
        const QImage picture = load(32);
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QImage icon = load(size);
            QCOMPARE(icon.size(), QSize(size, size));
            // The face's orange low on the left, clear of mouth and cheeks; no ground.
            QVERIFY2(orange(icon.pixelColor(size * 10 / 32, size * 27 / 32)),
                     qPrintable(QString::number(size)));
            QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
            int partial = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const int a = icon.pixelColor(x, y).alpha();
                    if (a > 0 && a < 255) ++partial;
                }
            }
            if (size == 32) {
                QCOMPARE(partial, 0);  // the window's own 16-colour picture
                continue;
            }
            QVERIFY2(partial > size / 2, qPrintable(QString("%1 px is not smooth").arg(size)));
            if (size < 32) continue;
            // The same design: brought down to 32 px it matches the picture nearly
            // everywhere both are opaque; and it is no enlargement of those pixels.
            const QImage down =
                icon.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            int compared = 0, alike = 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const QColor a = picture.pixelColor(x, y), b = down.pixelColor(x, y);
                    if (a.alpha() < 255 || b.alpha() < 255) continue;
                    ++compared;
                    const int d = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                  std::abs(a.blue() - b.blue());
                    if (d < 150) ++alike;
                }
            }
            QVERIFY2(
                compared > 400 && alike * 10 >= compared * 8,
                qPrintable(QString("%1 px: %2 of %3 alike").arg(size).arg(alike).arg(compared)));
            QVERIFY(icon != picture.scaled(size, size));
        }
        QSvgRenderer svg(hicolor + "/scalable/apps/" + kId + ".svg");
        QVERIFY(svg.isValid());
        QImage rendered(128, 128, QImage::Format_ARGB32);
        rendered.fill(Qt::transparent);
        QPainter painter(&rendered);
        svg.render(&painter);
        painter.end();
        QVERIFY(orange(rendered.pixelColor(40, 108)));
        QCOMPARE(rendered.pixelColor(0, 0).alpha(), 0);
    }

    // The package as Debian's tools see it: built by CPack with the libraries' packages
    // found for Depends, unpacked as dpkg would lay it out, and started from there.
    void debianPackageUnpacksAndRuns() {
        TempDir dir;
        const QString out = Q(dir.Dir("package"));
        const Outcome pack = Run(TOLMI_CPACK, {"-G", "DEB", "--config",
                                               TOLMI_BUILD_DIR "/CPackConfig.cmake", "-B", out});
        QVERIFY2(pack.finished && pack.code == 0, qPrintable(pack.Said()));
        const QStringList debs = QDir(out).entryList({"tolmi_1.00_*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + "/" + debs.front();

        const Outcome fields = Run("dpkg-deb", {"-f", deb, "Package", "Version", "Depends"});
        QVERIFY2(fields.code == 0, qPrintable(fields.Said()));
        QVERIFY2(fields.out.contains("Package: tolmi\n") && fields.out.contains("Version: 1.00\n"),
                 qPrintable(fields.out));
        QVERIFY2(fields.out.contains(QRegularExpression("Depends: .*libqt6widgets6")) &&
                     fields.out.contains("libc6"),
                 qPrintable(fields.out));

        const QString root = Q(dir / "root");
        const Outcome unpack = Run("dpkg-deb", {"-x", deb, root});
        QVERIFY2(unpack.code == 0, qPrintable(unpack.Said()));
        CheckInstalledProgram(root + "/usr");

        // The optional hook package: apt's lines and the settings as conffiles, the hook, its
        // manual page and Debian's files, on the program's package of the same version.
        const QStringList hooks = QDir(out).entryList({"tolmi-apt-hook_1.00_*.deb"}, QDir::Files);
        QCOMPARE(hooks.size(), 1);
        const QString hook = out + "/" + hooks.front();
        const Outcome hookFields = Run("dpkg-deb", {"-f", hook, "Package", "Depends", "Section"});
        QVERIFY2(hookFields.out.contains("Package: tolmi-apt-hook\n") &&
                     hookFields.out.contains(QRegularExpression("Depends: tolmi \\(= 1.00\\)")) &&
                     hookFields.out.contains("Section: admin\n"),
                 qPrintable(hookFields.out));
        const Outcome hookFiles = Run("dpkg-deb", {"-c", hook});
        for (const char* file : {"./etc/apt/apt.conf.d/80tolmi", "./etc/tolmi/apt-hook.conf",
                                 "./usr/sbin/tolmi-apt-hook",
                                 "./usr/share/man/man8/tolmi-apt-hook.8.gz",
                                 "./usr/share/doc/tolmi-apt-hook/copyright"})
            QVERIFY2(hookFiles.out.contains(file), file);
        QVERIFY2(!hookFiles.out.contains("./usr/bin/"), qPrintable(hookFiles.out));
        const QString hookRoot = Q(dir.Dir("hook-root"));
        QCOMPARE(Run("dpkg-deb", {"-e", hook, hookRoot + "/DEBIAN"}).code, 0);
        QFile conffiles(hookRoot + "/DEBIAN/conffiles");
        QVERIFY(conffiles.open(QIODevice::ReadOnly));
        QCOMPARE(conffiles.readAll(), QByteArray("/etc/apt/apt.conf.d/80tolmi\n/etc/tolmi/apt-hook.conf\n"));

        // Debian's policy checker finds no error and no warning in either.
        if (QStandardPaths::findExecutable("lintian").isEmpty())
            QSKIP("lintian is not installed (tools/install-deps.sh installs it): the packages were not checked");
        for (const QString& package : {deb, hook}) {
            const Outcome lintian = Run("lintian", {"--tag-display-limit", "0", package});
            QVERIFY2(lintian.finished, qPrintable(lintian.Said()));
            const QStringList complaints =
                lintian.out.split('\n').filter(QRegularExpression("^[EW]: "));
            QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));
            QVERIFY2(lintian.code == 0, qPrintable(lintian.Said()));
        }
    }
};

QTEST_MAIN(TestInstalled)
#include "tst_installed.moc"
