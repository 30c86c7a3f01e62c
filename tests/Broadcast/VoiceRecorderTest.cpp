// The voice-track recorder's take names, without an audio server.
#include "Broadcast/VoiceRecorder.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vorn;

TEST(VoiceRecorderName, SeparatorsAndControlCharactersBecomeDashesWithinTheFileNameLimit) {
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 15, 30));
    const QString prefix = "2024-05-01 10.15.30 ";
    struct Case {
        QString name;
        QString expected; // the name part; empty: only the length is checked
    };
    const Case cases[] = {
        {"Intro: A/B", "Intro- A-B"},
        {QString("a") + QChar(0) + "b\tc\nd" + QChar(0x7F) + "e" + QChar(0x85) + "f", "a-b-c-d-e-f"},
        {"VT Café - ĳs 🎵", "VT Café - ĳs 🎵"},
        {QString(300, 'x'), QString(225, 'x')},
        {QString(200, QChar(0xE9)), QString(112, QChar(0xE9))}, // é: two bytes each
        {QString("🎵").repeated(100), QString("🎵").repeated(56)}, // four bytes, two UTF-16 units each
        {"x" + QString("🎵").repeated(100), "x" + QString("🎵").repeated(56)},
    };
    for (const Case& c : cases) {
        const QString base = VoiceRecorder::baseName(start, c.name);
        EXPECT_EQ(base, prefix + c.expected) << c.name.left(20).toStdString();
        EXPECT_LE((base + " (999).wav").toUtf8().size(), 255) << c.name.left(20).toStdString();
        EXPECT_EQ(QString::fromUtf8(base.toUtf8()), base); // no half of a character
    }
}
