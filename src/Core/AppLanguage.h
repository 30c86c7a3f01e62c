#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace vorn {

// Looks up an interface text: the Dutch source text as written in the code,
// translated when English is in force. Callable from any thread.
QString L(const char* dutchSource);
// The same for a text that counts: "%n" in it stands for `count`, and the form for that
// count ("1 nummer", "2 nummers") comes from the translation files, the Dutch one too.
QString L(const char* dutchSource, int count);

// The interface language: follow the system, Dutch or English, switchable while running.
class AppLanguage : public QObject {
    Q_OBJECT
public:
    static AppLanguage& shared();
    ~AppLanguage() override;

    QString choice() const { return currentChoice; } // "system", "nl" or "en"
    QString code() const { return currentCode; }     // "nl" or "en"
    void set(const QString& choice);                 // main thread

    // The language list of the user's environment ($LANGUAGE, then the locale).
    static QStringList systemLanguages();
    static QString resolve(const QString& choice, const QStringList& preferredLanguages);
    static QString resolve(const QString& choice) { return resolve(choice, systemLanguages()); }

    static QString locale(); // the code in force, for services outside the views
    static inline const char* didChangeName = "VornLanguageDidChange";

    // The choices as the settings window offers them, with their labels.
    struct Option {
        QString choice;
        QString label;
    };
    static QList<Option> options();

signals:
    void choiceChanged();
    void codeChanged();
    void didChange(); // after every effective change of language; not at creation

private:
    AppLanguage();
    void install(const QString& code);

    QString currentChoice;
    QString currentCode;
    std::vector<std::unique_ptr<QTranslator>> bundles;
};

} // namespace vorn
