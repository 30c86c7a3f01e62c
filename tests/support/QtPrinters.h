#pragma once

// Readable failure messages for Qt values. Included ahead of every test source by the
// build, so that each test program prints these types one way (GoogleTest's printer
// templates are instantiated once per program, whichever file comes first).
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }
