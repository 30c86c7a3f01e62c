/*
 * Decides whether the program runs in Dutch or English and makes Qt's translation lookup follow. A
 * choice ("system", "nl" or "en") is kept in the settings and resolved to a language code, for
 * which install loads and activates the translators. The constructor does this once without
 * emitting signals; set repeats it for a new choice and then notifies. L() goes through the
 * installed translators, so a text looked up before a change stays in the old language.
 */
#include "Core/AppLanguage.h"

#include "Core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <mutex>

namespace vorn {

namespace {

const QString choiceKey = QStringLiteral("appLanguage");
const QString oldChoiceKey = QStringLiteral("app.language");
const QString platformLanguagesKey = QStringLiteral("AppleLanguages");
constexpr const char* textContext = "Vorn";

// Guards localeInForce, which install writes and locale() copies out under the lock.
std::mutex localeLock;
QString localeInForce = QStringLiteral("nl");

} // namespace

QString L(const char* dutchSource) { return QCoreApplication::translate(textContext, dutchSource); }

QString L(const char* dutchSource, int count) {
    return QCoreApplication::translate(textContext, dutchSource, nullptr, count);
}

AppLanguage& AppLanguage::shared() {
    // Never deleted, so its translators are not torn down during static destruction, after the
    // application object may be gone.
    static AppLanguage* instance = new AppLanguage(); // lives for the whole run
    return *instance;
}

AppLanguage::AppLanguage() {
    // A choice under the old key is carried over only while the new key is unset, so it cannot
    // overwrite a later choice.
    if (!Settings::text(choiceKey) && Settings::text(oldChoiceKey))
        Settings::setText(choiceKey, *Settings::text(oldChoiceKey));
    currentChoice = Settings::text(choiceKey, QStringLiteral("system"));
    currentCode = resolve(currentChoice);
    install(currentCode);
}

AppLanguage::~AppLanguage() = default;

QStringList AppLanguage::systemLanguages() {
    const QString fromEnvironment = qEnvironmentVariable("LANGUAGE");
    if (!fromEnvironment.isEmpty()) return fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return QLocale::system().uiLanguages();
}

QString AppLanguage::resolve(const QString& choice, const QStringList& preferredLanguages) {
    if (choice == QLatin1String("nl") || choice == QLatin1String("en")) return choice;
    // Any choice but "nl" or "en" lands here, and the first preferred language with a known prefix
    // wins: de-DE, nl-BE, en-US gives "nl". With no match, or an empty list, it is English.
    for (const QString& language : preferredLanguages) {
        if (language.startsWith(QLatin1String("nl"))) return QStringLiteral("nl");
        if (language.startsWith(QLatin1String("en"))) return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

QString AppLanguage::locale() {
    std::lock_guard lock(localeLock);
    return localeInForce;
}

QList<AppLanguage::Option> AppLanguage::options() {
    return {{QStringLiteral("system"), L("Systeem")},
            {QStringLiteral("nl"), QStringLiteral("Nederlands")},
            {QStringLiteral("en"), QStringLiteral("English")}};
}

void AppLanguage::install(const QString& code) {
    // Dutch is the source language: every text shows as written, but for the forms of the
    // texts that count, which a Dutch file of their own gives. Each area of the program
    // keeps its own translation files (name_<code>.qm). Qt's own texts (its dialogs'
    // buttons and labels) are English at the source and come from the system's Qt
    // translations.
    std::vector<std::unique_ptr<QTranslator>> translators;
    if (code != QLatin1String("en")) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            translators.push_back(std::move(qt));
    }
    const QDir folder(QStringLiteral(":/translations"));
    const QStringList files =
        folder.entryList({QStringLiteral("*_%1.qm").arg(code)}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(folder.filePath(file))) translators.push_back(std::move(translator));
    }
    // The new translators are loaded by now; the old ones are taken out before the assignment
    // deletes them. Qt asks the most recently installed translator first, so among the program's
    // own files the last by name takes precedence, and Qt's own file is asked last.
    for (const auto& translator : bundles) QCoreApplication::removeTranslator(translator.get());
    bundles = std::move(translators);
    for (const auto& translator : bundles) QCoreApplication::installTranslator(translator.get());
    std::lock_guard lock(localeLock);
    localeInForce = code;
}

void AppLanguage::set(const QString& choice) {
    // The code is compared too, because "system" can resolve differently once the system's
    // preferred languages have changed.
    if (choice == currentChoice && resolve(choice) == currentCode) return;
    currentChoice = choice;
    Settings::setText(choiceKey, choice);
    if (choice == QLatin1String("system")) Settings::remove(platformLanguagesKey);
    else Settings::setJson(platformLanguagesKey, QJsonDocument(QJsonArray{choice}));
    const QString code = resolve(choice);
    install(code);
    // Compared before currentCode is overwritten, and signalled only after the translators and
    // both members are updated, so slots see the new state. Going from "system", resolved to
    // Dutch, to "nl" emits choiceChanged and didChange but not codeChanged.
    const bool codeChangedNow = code != currentCode;
    currentCode = code;
    emit choiceChanged();
    if (codeChangedNow) emit codeChanged();
    emit didChange();
}

} // namespace vorn
