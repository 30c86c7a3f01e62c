#pragma once

#include <QList>
#include <QString>
#include <iosfwd>
#include <string>

namespace vorn {

// An error or status text of the audio side, kept as its Dutch source with its
// arguments, so it is translated each time it is shown: a language switch
// re-translates it, and a text never mixes two languages. "%1", "%2" in the source
// stand for the arguments in order.
class AudioMessage {
public:
    AudioMessage() = default;
    explicit AudioMessage(const char* dutchSource) : source(dutchSource) {}

    // A name or a number: shown as it is in every language.
    AudioMessage& arg(const QString& plain);
    AudioMessage& arg(int number) { return arg(QString::number(number)); }
    // A Dutch text of our own (an engine's failure description): translated with the rest.
    AudioMessage& argText(const std::string& dutch);

    QString dutch() const; // the source text, arguments filled in
    QString shown() const; // in the interface language in force now
    bool isEmpty() const { return !source; }

    bool operator==(const AudioMessage& other) const { return dutch() == other.dutch(); }
    friend bool operator==(const AudioMessage& message, const QString& dutchText) {
        return message.dutch() == dutchText;
    }

private:
    struct Argument {
        QByteArray text; // UTF-8
        bool translated;
    };
    QString fill(const QString& pattern, bool translate) const;

    const char* source = nullptr;
    QList<Argument> arguments;
};

// For test failure messages: the Dutch text.
void PrintTo(const AudioMessage& message, std::ostream* out);

} // namespace vorn
