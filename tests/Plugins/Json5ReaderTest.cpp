/*
 * Feeds text to Json5Reader::parse and checks either the value that comes back or that none does.
 * Accepted values are written out again as compact strict JSON, so one string comparison covers
 * keys, types and nesting together.
 */
#include "Plugins/Json5Reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The top level of a case must be an object or an array: toArray() gives an empty array for a
// plain scalar.
QByteArray compact(const QJsonValue& value) {
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(Json5Reader, ReadsTheJSON5FormsAModuleInfoUses) {
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {R"({"a": 1})", R"({"a":1})"},
        {"// a comment\n{ /* here */ a: 'one', \"b\": [1, 2,], }", R"({"a":"one","b":[1,2]})"},
        {"{Name: 'It\\'s', $x_1: \"q\\\"\", }", R"({"$x_1":"q\"","Name":"It's"})"},
        {"[0x1F, +5, -.5, 5., 1e3, -2E-2]", "[31,5,-0.5,5,1000,-0.02]"},
        {"[Infinity, -Infinity, NaN, null, true, false]", "[null,null,null,null,true,false]"},
        {"['\\u00e9\\x41\\n', 'line\\\ncontinued']", R"(["éA\n","linecontinued"])"},
        {"\xEF\xBB\xBF{\"Classes\": [{\"CID\": \"AB\"}]}", R"({"Classes":[{"CID":"AB"}]})"},
    };
    for (const auto& c : cases) {
        const auto value = Json5Reader::parse(c.text);
        ASSERT_TRUE(value) << c.text;
        // QJsonObject sorts its keys, so $x_1 precedes Name here although the input has them the
        // other way round. QJsonDocument writes infinities and NaN as null.
        EXPECT_EQ(compact(*value).toStdString(), c.json) << c.text;
    }
}

TEST(Json5Reader, RefusesBrokenAndHostileText) {
    for (const char* text : {"", "{", "{\"a\": }", "{a b: 1}", "[1 2]", "{\"a\": 1} x", "/* open", "'no end",
                             "\"line\nbreak\"", "[1,,2]", "{,}", "tru", "0xZZ", "'\\u12'"})
        EXPECT_FALSE(Json5Reader::parse(text)) << text;
    // Nesting within the limit reads; beyond it is refused without exhausting the stack.
    EXPECT_TRUE(Json5Reader::parse(QByteArray(64, '[') + QByteArray(64, ']')));
    EXPECT_FALSE(Json5Reader::parse(QByteArray(65, '[') + QByteArray(65, ']')));
    // Unclosed as well as too deep.
    EXPECT_FALSE(Json5Reader::parse(QByteArray(100000, '[')));
}
