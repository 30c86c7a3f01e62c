/*
 * Checks how gzip data is unpacked, using members written by zlib and members assembled by hand
 * around a zlib body. Three outcomes are kept apart: unpacked text, an empty optional for refused
 * data, and other data returned as it came.
 */
#include "Traffic/TrafficInfo.h"

#include "Traffic/TrafficFixtures.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

const QByteArray text =
    "<d2LogicalModel>verkeer op de A2, verkeer op de A12, verkeer op de A27</d2LogicalModel>";

// A gzip member with a header of our own choosing around zlib's DEFLATE body.
QByteArray member(unsigned char flags, const QByteArray& fields, const QByteArray& body,
                  const QByteArray& trailer = QByteArray(8, '\0')) {
    QByteArray out("\x1f\x8b\x08", 3);
    out += char(flags);
    out += QByteArray(6, '\0'); // time, extra flags, system: not read
    return out + fields + body + trailer;
}

} // namespace

TEST(TrafficGunzip, UnpacksWhatZlibWrites) {
    EXPECT_EQ(TrafficInfo::gunzip(gzipped(text)), text);
    // Three MiB of one letter pack into a few kilobytes, so the output has to grow far beyond the
    // input size.
    const QByteArray large(3 << 20, 'x');
    EXPECT_EQ(TrafficInfo::gunzip(gzipped(large)), large);
}

TEST(TrafficGunzip, WalksEveryOptionalHeaderFieldAndIgnoresTheTrailer) {
    // Fields must follow the format's order: extra with its low-byte-first length, name, comment,
    // header checksum. Lengths are given explicitly because the literals contain zero bytes.
    const QByteArray extra = QByteArray("\x05\x00", 2) + "extra";
    const QByteArray fields =
        extra + QByteArray("actueel_beeld.xml\0", 18) + QByteArray("commentaar\0", 11) + "HC";
    const QByteArray wrongTrailer("\xde\xad\xbe\xef\x01\x00\x00\x00", 8);
    EXPECT_EQ(TrafficInfo::gunzip(member(0x04 | 0x08 | 0x10 | 0x02, fields, deflateBody(text), wrongTrailer)),
              text);
    EXPECT_EQ(TrafficInfo::gunzip(member(0x01 | 0xE0, {}, deflateBody(text))), text)
        << "text and reserved flags";
}

TEST(TrafficGunzip, RefusesWhatCannotBeUnpacked) {
    const QByteArray body = deflateBody(text);
    // A 10-byte header and 8-byte trailer leave no room for a body, so 19 bytes is the minimum.
    // This applies before the data is recognised as gzip: 18 plain letters are refused, while 19
    // plain characters pass through below.
    EXPECT_FALSE(TrafficInfo::gunzip(gzipped(text).left(18))) << "18 bytes, whatever they hold";
    EXPECT_FALSE(TrafficInfo::gunzip(QByteArray(18, 'a')));
    QByteArray stored = gzipped(text);
    stored[2] = 0;
    EXPECT_FALSE(TrafficInfo::gunzip(stored)) << "method byte 0";
    EXPECT_FALSE(TrafficInfo::gunzip(member(0x08, "naam zonder einde" + body, {})))
        << "FNAME without its zero";
    // The length reads as 0x7FFF, 32767 bytes, far more than follow.
    EXPECT_FALSE(TrafficInfo::gunzip(member(0x04, QByteArray("\xff\x7f", 2), body)))
        << "FEXTRA beyond the end";
    EXPECT_FALSE(TrafficInfo::gunzip(member(0, {}, body.left(body.size() / 2)))) << "a body cut short";
    EXPECT_FALSE(TrafficInfo::gunzip(member(0, {}, QByteArray(40, '\xff')))) << "no DEFLATE data";
}

TEST(TrafficGunzip, PassesOtherDataOnUnchanged) {
    EXPECT_EQ(TrafficInfo::gunzip(text), text);
    const QByteArray nineteen(19, '<');
    EXPECT_EQ(TrafficInfo::gunzip(nineteen), nineteen);
}

TEST(TrafficGunzip, StopsAtTheLargestDocument) {
    const QByteArray zeros(1 << 20, '\0');
    EXPECT_EQ(TrafficInfo::gunzip(gzipped(zeros), 1 << 20), zeros) << "exactly the limit";
    // One byte over the limit refuses the whole document; it is not cut to fit.
    EXPECT_FALSE(TrafficInfo::gunzip(gzipped(zeros + 'x'), 1 << 20));
    // A trailer that claims 4 GiB is only a hint.
    QByteArray lying = gzipped(text);
    lying.replace(lying.size() - 4, 4, QByteArray("\xff\xff\xff\xff", 4));
    EXPECT_EQ(TrafficInfo::gunzip(lying), text);
}
