/*
 * Switches the program between Japanese and a loaded translation, keeping the choice in one shared
 * State. FindTranslations has to run before Apply, which loads from the directory it found. Apply
 * replaces the translators, rebuilds the text tables through Translated and then lets the windows
 * know. It needs a living application object, as it installs translators and sends an event to it.
 */
#include "ui/ProgramLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "monitor/Texts.h"
#include "platform/PlatformTexts.h"
#include "tree/TreeTexts.h"

namespace tolmi {

namespace {

struct State {
    QString directory;
    Language current = Language::Japanese;
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};

State& Languages() {
    static State state;
    return state;
}

// The tables' texts through the program's translation; an empty answer (none there) keeps
// the Japanese text.
std::string Translated(const char* table, const char* utf8) {
    // Reads the shared state, so Apply must store the new translator before it rebuilds the
    // tables.
    const QTranslator* program = Languages().program.get();
    if (program == nullptr) return utf8;
    const QString text = program->translate(table, utf8);
    return text.isEmpty() ? std::string(utf8) : text.toStdString();
}

const char* Code(Language language) {
    return language == Language::English ? "en" : "ja";
}

void Remove(std::unique_ptr<QTranslator>& translator) {
    if (!translator) return;
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

}  // namespace

void ProgramLanguage::FindTranslations(const std::string& executableDir) {
    const QString exe = QString::fromStdString(executableDir);
    const QString beside = exe + QStringLiteral("/translations");
    const QString installed = QDir::cleanPath(exe + QStringLiteral("/../share/tolmi/translations"));
    // The directory beside the executable wins when it exists, and also when neither exists, so
    // the result is never empty.
    Languages().directory = QFileInfo(beside).isDir() || !QFileInfo(installed).isDir()
                                ? beside
                                : installed;
}

QString ProgramLanguage::TranslationsDirectory() {
    return Languages().directory;
}

Language ProgramLanguage::Current() {
    return Languages().current;
}

const char* ProgramLanguage::HelpFileName(Language language) {
    return language == Language::English ? "tolmi-en.hlp" : "tolmi.hlp";
}

bool ProgramLanguage::Apply(Language language) {
    State& state = Languages();
    auto program = std::make_unique<QTranslator>();
    bool loaded = true;
    if (language != Language::Japanese) {
        loaded = program->load(QStringLiteral("tolmi_") + QLatin1String(Code(language)),
                               state.directory);
        // From here on a failed load is treated as a choice of Japanese: Qt's Japanese texts are
        // looked for and Current() answers Japanese, while the false result still tells the
        // caller.
        if (!loaded) language = Language::Japanese;
    }
    // Qt's own texts are English; every other language is Qt's translation of it.
    auto qt = std::make_unique<QTranslator>();
    const bool qtLoaded =
        language != Language::English &&
        qt->load(QLocale(QLatin1String(Code(language))), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    // The old translators are taken out of the application before they are destroyed, so Qt holds
    // no pointer to a dead one.
    Remove(state.program);
    Remove(state.qt);
    if (language != Language::Japanese) state.program = std::move(program);
    if (qtLoaded) state.qt = std::move(qt);
    state.current = language;
    // The tables first: the windows read them as soon as they hear of the change.
    TextTranslator translate = state.program ? &Translated : nullptr;
    TranslateTexts(translate);
    TranslatePlatformTexts(translate);
    TranslateTreeTexts(translate);
    // Qt asks the translator installed last first, so the program's own translation comes before
    // Qt's.
    if (state.qt) QCoreApplication::installTranslator(state.qt.get());
    if (state.program) {
        QCoreApplication::installTranslator(state.program.get());
    } else {
        // Nothing was installed, so Qt sends no LanguageChange of its own.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
    return loaded;
}

}  // namespace tolmi
