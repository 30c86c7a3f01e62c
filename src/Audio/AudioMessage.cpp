/*
 * Fills the numbered places of a message, either with the Dutch source texts or with translations
 * looked up during the call. dutch and shown share one fill and differ in the pattern and the
 * translate flag. Comparison and printing go through dutch, so they do not depend on the interface
 * language.
 */
#include "Audio/AudioMessage.h"

#include "Core/AppLanguage.h"

#include <ostream>

namespace vorn {

// The order of the arg and argText calls decides which number each argument answers to.
AudioMessage& AudioMessage::arg(const QString& plain) {
    arguments.append({plain.toUtf8(), false});
    return *this;
}

AudioMessage& AudioMessage::argText(const std::string& dutch) {
    arguments.append({QByteArray::fromStdString(dutch), true});
    return *this;
}

// One pass over the pattern, so an argument that itself holds "%2" stays as it is.
QString AudioMessage::fill(const QString& pattern, bool translate) const {
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            // One digit counts: "%10" is argument 1 followed by "0". "%0" gives index -1 and, like
            // a number without an argument, stays in the text.
            const int index = pattern[i + 1].digitValue() - 1;
            if (index >= 0 && index < arguments.size()) {
                const Argument& argument = arguments[index];
                out += translate && argument.translated ? L(argument.text.constData())
                                                        : QString::fromUtf8(argument.text);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString AudioMessage::dutch() const { return source ? fill(QString::fromUtf8(source), false) : QString(); }

QString AudioMessage::shown() const { return source ? fill(L(source), true) : QString(); }

void PrintTo(const AudioMessage& message, std::ostream* out) {
    *out << '"' << message.dutch().toStdString() << '"';
}

} // namespace vorn
