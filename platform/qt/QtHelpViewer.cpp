/*
 * Finds, parses and shows the help document in a single browser window. WinHelp and clicked topic
 * links both end in ShowTopic, which reads and parses the file again, picks a topic, creates the
 * window if there is none and remembers the topic shown. UseFile relies on that memory to show the
 * same topic from another file. When the file cannot be read or holds no topic, a message is given
 * instead and an open window keeps what it showed.
 */
#include "platform/qt/QtHelpViewer.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"

namespace tolmi {

namespace {

constexpr std::string_view kMarker = "#topic ";

// stat follows symbolic links, so a link to a file counts, while a directory of that name does
// not.
bool IsRegularFile(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

QString HtmlEscaped(const std::string& utf8) {
    return QString::fromUtf8(utf8).toHtmlEscaped();
}

}  // namespace

QtHelpViewer::QtHelpViewer(std::string helpFileHostPath) : path_(std::move(helpFileHostPath)) {}

QtHelpViewer::~QtHelpViewer() {
    // The window has no parent that would delete it; the QPointer is null if it was never made or
    // is already gone.
    if (window_) delete window_.data();
}

void QtHelpViewer::UseFile(std::string helpFileHostPath) {
    path_ = std::move(helpFileHostPath);
    if (window_) {
        window_->setWindowTitle(FromCp932(PT().helpTitle));
        // A window closed with Esc still has its current_ topic, so visibility is tested as well:
        // changing the file must not bring closed help back up.
        if (window_->isVisible() && current_) ShowTopic(*current_);
    }
}

std::string QtHelpViewer::FindHelpFile(const std::string& executableDir,
                                       const std::string& fileName) {
    std::string beside = Join(executableDir, fileName);
    if (IsRegularFile(beside)) return beside;
    // An installed tree: bin/tolmi and share/tolmi/tolmi.hlp under one prefix.
    // Joined as bytes: a directory name that is not UTF-8 must not be lost in a QString.
    const std::string installed =
        (std::filesystem::path(Join(executableDir, "../share/tolmi")) / fileName)
            .lexically_normal()
            .string();
    // For an executable in /opt/t/bin this is /opt/t/share/tolmi/tolmi.hlp: the ".." is resolved
    // in the text alone, without looking at the disk.
    if (IsRegularFile(installed)) return installed;
    // $XDG_DATA_HOME, then $XDG_DATA_DIRS, each with a "tolmi" directory.
    const QString data = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("tolmi/") + QString::fromStdString(fileName));
    // Tested again as bytes, the form in which the path is returned, because it has been through a
    // QString.
    if (!data.isEmpty() && IsRegularFile(data.toStdString())) return data.toStdString();
    return beside;
}

// Goes line by line with `topic` pointing at the entry being filled, or null while lines are to be
// dropped. The pointer stays good as topics are added, since a map does not move its entries.
HelpDocument QtHelpViewer::Parse(const std::string& utf8) {
    HelpDocument document;
    HelpTopic* topic = nullptr;
    std::istringstream in(utf8);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the '\r' of a CRLF file, which would otherwise end up in titles and
        // bodies.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, kMarker.size(), kMarker) == 0) {
            std::string rest = line.substr(kMarker.size());
            char* end = nullptr;
            unsigned long context = std::strtoul(rest.c_str(), &end, 10);
            if (end == rest.c_str()) {
                // A marker without a number starts nothing; its body is dropped with it.
                topic = nullptr;
                continue;
            }
            // strtoul stopped after the digits: "#topic 12  Setup" gives context 12 and the rest "
            // Setup", whose leading spaces are then cut off. A marker with a number alone gets an
            // empty title.
            std::string title(end);
            std::size_t first = title.find_first_not_of(' ');
            title = first == std::string::npos ? std::string() : title.substr(first);
            // A number used twice keeps only the later topic: the assignment below empties the
            // body gathered before.
            topic = &document[context];
            *topic = HelpTopic{title, {}};
            continue;
        }
        if (topic) topic->body += line + "\n";
    }
    return document;
}

QWidget* QtHelpViewer::Window() const {
    return window_.data();
}

void QtHelpViewer::WinHelp(int command, unsigned long data) {
    switch (command) {
        case HELP_QUIT:
            // close() by default only hides the window, so a later request can show the same one
            // again.
            if (window_) window_->close();
            current_.reset();
            return;
        case HELP_INDEX:
            ShowTopic(kContentsTopic);
            return;
        case HELP_CONTEXT:
            ShowTopic(data);
            return;
        default:
            return;
    }
}

void QtHelpViewer::ShowTopic(unsigned long context) {
    QFile file(QString::fromUtf8(path_));
    if (!file.open(QIODevice::ReadOnly)) {
        ReportMissingFile();
        return;
    }
    QByteArray bytes = file.readAll();
    document_ = Parse(bytes.toStdString());
    if (document_.empty()) {
        // A file that holds no topic is as good as none.
        ReportMissingFile();
        return;
    }

    // An unknown context number falls back to the contents rather than an empty window.
    auto found = document_.find(context);
    if (found == document_.end()) found = document_.find(kContentsTopic);
    // The map is ordered and not empty here, so this is the lowest number: with topics 3 and 7
    // only, a request for 5 shows 3.
    if (found == document_.end()) found = document_.begin();

    QTextBrowser* browser = EnsureWindow();
    // The title is plain text and is escaped, the body is HTML and is not. Both go into one arg()
    // call, so a "%2" within the title is not taken for a placeholder.
    browser->setHtml(
        QStringLiteral("<h2>%1</h2>\n%2")
            .arg(HtmlEscaped(found->second.title), QString::fromUtf8(found->second.body)));
    // The topic really shown, which after a fallback is not the one asked for.
    current_ = found->first;
    browser->show();
    browser->raise();
    browser->activateWindow();
}

QTextBrowser* QtHelpViewer::EnsureWindow() {
    if (window_) return window_;
    // A top-level window of its own: help stays open beside the program and its dialogs.
    window_ = new QTextBrowser();
    window_->setObjectName("helpWindow");
    window_->setFont(ProgramFont());
    window_->setWindowTitle(FromCp932(PT().helpTitle));
    // Otherwise the browser would try to load "topic:N" as a document itself; anchorClicked is
    // emitted either way.
    window_->setOpenLinks(false);
    FitOnScreen(*window_, QSize(560, 480) * FontScale());
    // Esc and Ctrl+W close the help, as in the desktop's own help windows.
    auto* close = new QAction(window_);
    close->setObjectName("helpClose");
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window_, &QWidget::close);
    window_->addAction(close);
    // With the window as context object, the connection ends when the window does.
    QObject::connect(window_, &QTextBrowser::anchorClicked, window_, [this](const QUrl& url) {
        if (url.scheme() != QLatin1String("topic")) return;
        bool ok = false;
        // "topic:3" has the scheme "topic" and the path "3"; a path that is not a number leaves
        // the current topic in place.
        unsigned long context = url.path().toULong(&ok);
        if (ok) ShowTopic(context);
    });
    return window_;
}

void QtHelpViewer::ReportMissingFile() {
    // The message gives the bare file name within its sentence and the full path on a line of its
    // own.
    const std::string name = std::filesystem::path(path_).filename().string();
    QString text = FromCp932(PT().helpMissing) + QString::fromStdString(name) +
                   FromCp932(PT().helpMissingRest) + "\n" + QString::fromUtf8(path_);
    // A headless run (TOLMI_AUTO_ANSWER=1, as for every other box) must not wait on it.
    if (const char* v = std::getenv("TOLMI_AUTO_ANSWER"); v && std::string_view(v) == "1") {
        std::fprintf(stderr, "[%s] %s\n", text::ToUtf8(PT().helpTitle).c_str(),
                     text.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::Warning, FromCp932(PT().helpTitle), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName("helpMissingBox");
    box.setFont(ProgramFont());
    box.exec();
}

}  // namespace tolmi
