/*
 * Turns a JSON value into text with a fixed layout, so equal values give equal bytes. write starts
 * writeValue at depth 0, which calls itself one level deeper for each array element and object
 * member. Strings and keys go through writeText and numbers through writeNumber. All of them
 * append to one shared buffer, so the order of calls is the order of the output.
 */
#include "Playout/Stored/SortedJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>

namespace vorn::SortedJson {

namespace {

void writeText(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // Where char is signed, the bytes of a non-ASCII character are negative and would pass the
        // test below 0x20; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double number) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    // Enough for either form: a long long takes at most 20 characters and the shortest form of a
    // double at most 24. to_chars adds no terminating zero, so the length comes from result.ptr.
    char digits[32];
    // Whole numbers as integers (a page, a colour index), the rest in the shortest
    // form that reads back to the same double.
    const auto result = std::trunc(number) == number && std::fabs(number) < 9007199254740992.0
                            ? std::to_chars(digits, digits + sizeof digits, static_cast<long long>(number))
                            : std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, int(result.ptr - digits));
}

void indent(QByteArray& out, int depth) { out.append(QByteArray(depth * 2, ' ')); }

// The caller has already written the indent or key before the value, so depth only places the
// lines inside it and the closing bracket. The array [1,2] at depth 0 gives "[", two lines
// indented by two spaces, and "]" at the margin.
void writeValue(QByteArray& out, const QJsonValue& value, int depth) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        return;
    case QJsonValue::String:
        writeText(out, value.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // Empty containers stay on one line instead of opening an empty block.
        if (array.isEmpty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            indent(out, depth + 1);
            writeValue(out, array.at(i), depth + 1);
            // The last element gets no comma, which JSON would not accept.
            out += i + 1 < array.size() ? ",\n" : "\n";
        }
        indent(out, depth);
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            return;
        }
        QStringList keys = object.keys();
        // QString compares by UTF-16 code unit, not by language rules, so "B" comes before "a" on
        // every system.
        std::sort(keys.begin(), keys.end());
        out += "{\n";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            indent(out, depth + 1);
            writeText(out, keys[i]);
            out += " : ";
            writeValue(out, object.value(keys[i]), depth + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        indent(out, depth);
        out += '}';
        return;
    }
    }
}

} // namespace

QByteArray write(const QJsonValue& value) {
    QByteArray out;
    writeValue(out, value, 0);
    out += '\n';
    return out;
}

QByteArray withoutBOM(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

} // namespace vorn::SortedJson
