/*
 * Checks the serial protocol in both directions: building a checksummed, escaped frame from an
 * identifier and data, and turning received bytes back into blocks and decoded frames. One
 * message, "logic 5 on", runs through the tests as a fixed reference for the checksum, framing,
 * decoding and parsing steps. Receiving has two stages: the parser strips start, escape and end
 * bytes, then decode splits the resulting block by layout. The parser carries its state between
 * calls, so a caller must keep one parser per stream.
 */
#include "Console/DHDSerial.h"

#include <gtest/gtest.h>

using namespace vorn;
using Bytes = std::vector<uint8_t>;

namespace {

// The block of "logic 5 on" with the default identifier 0x010E0000 in the RM3200D layout.
const Bytes logic5Block{0x31, 0x0E, 0x00, 0x00, 0x00, 0x05, 0x01};
// On the wire 0x02 starts the frame and 0x03 ends it. Low bytes go out as 0x0A followed by the
// byte plus 0x20, so 0x0E becomes 0x0A 0x2E, while 0x31 and the checksum 0x52 go out as they are.
const Bytes logic5Wire{0x02, 0x31, 0x0A, 0x2E, 0x0A, 0x20, 0x0A, 0x20, 0x0A, 0x20, 0x0A, 0x25, 0x0A, 0x21, 0x52, 0x03};

std::vector<DHDSerial::Received> parseAll(const Bytes& bytes) {
    // A fresh parser for each call means that nothing is carried over from an earlier case.
    DHDSerial::Parser parser;
    return DHDSerial::parse(parser, bytes.data(), bytes.size());
}

TEST(DHDChecksums, EveryVariantGivesItsReferenceValues) {
    const Bytes abc{0x61, 0x62, 0x63};
    const struct {
        ChecksumVariant variant;
        uint8_t overABC;
        uint8_t overLogic5;
    } cases[] = {
        {ChecksumVariant::crcShiftFirstMSB, 0xED, 0x52}, {ChecksumVariant::crcXorFirstMSB, 0x64, 0xF2},
        {ChecksumVariant::crcShiftFirstLSB, 0x7A, 0x6A}, {ChecksumVariant::crcXorFirstLSB, 0xFC, 0x72},
        {ChecksumVariant::sumXorAA, 0x0A, 0xC2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DHDSerial::checksum(c.variant, abc), c.overABC) << int(c.variant);
        EXPECT_EQ(DHDSerial::checksum(c.variant, logic5Block), c.overLogic5) << int(c.variant);
        // No bytes give 0 in each variant, so neither a start value nor a final XOR may show up in
        // the result.
        EXPECT_EQ(DHDSerial::checksum(c.variant, Bytes{}), 0) << int(c.variant);
    }
    // The doubling drops bit 7 of the sum's constant.
    Bytes flipped;
    // The reference 0x0A comes from adding each byte XOR 0xAA and doubling modulo 256: 0xCB gives
    // 0x96, then 0x5E gives 0xBC, then 0x85 gives 0x0A. Flipping bit 7 shifts a term by 0x80,
    // which doubling turns into 0x100 and so into nothing.
    for (const uint8_t b : abc) flipped.push_back(uint8_t(b ^ 0x80));
    EXPECT_EQ(DHDSerial::checksum(ChecksumVariant::sumXorAA, flipped), 0x0A);
    EXPECT_EQ(DHDSerial::allVariants().size(), 5u);
    EXPECT_EQ(DHDSerial::allVariants().front(), ChecksumVariant::crcShiftFirstMSB);
}

TEST(DHDFraming, LogicFiveOnGoesOutInEitherLayout) {
    EXPECT_EQ(DHDSerial::frame(DHDModel::rm3200, 0x010E0000, {0x00, 0x05, 0x01}, ChecksumVariant::crcShiftFirstMSB),
              logic5Wire);
    // This layout puts the data count in a byte of its own, follows it with four identifier bytes
    // and ends with 0x08 instead of 0x03.
    const Bytes rm4200{0x02, 0x0A, 0x23, 0x0A, 0x21, 0x0A, 0x2E, 0x0A, 0x20, 0x0A, 0x20,
                       0x0A, 0x20, 0x0A, 0x25, 0x0A, 0x21, 0xC2, 0x08};
    EXPECT_EQ(DHDSerial::frame(DHDModel::rm4200, 0x010E0000, {0x00, 0x05, 0x01}, ChecksumVariant::sumXorAA), rm4200);
}

TEST(DHDFraming, AtMostEightDataBytesAndTheUpperIdentifierBitsAreMasked) {
    const Bytes ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Bytes rm3200 = DHDSerial::block(DHDModel::rm3200, 0xFFFFFFFF, ten, ChecksumVariant::crcShiftFirstMSB);
    // One byte for count and top identifier bits, three identifier bytes, eight data bytes and the
    // checksum make 13. The other layout needs a fourth identifier byte, hence 14 below.
    ASSERT_EQ(rm3200.size(), 13u);
    EXPECT_EQ(rm3200[0], 0x8F); // eight data bytes, identifier bits 24-27
    EXPECT_EQ(Bytes(rm3200.begin() + 4, rm3200.end() - 1), Bytes(ten.begin(), ten.begin() + 8));
    const Bytes rm4200 = DHDSerial::block(DHDModel::rm4200, 0xFFFFFFFF, ten, ChecksumVariant::sumXorAA);
    ASSERT_EQ(rm4200.size(), 14u);
    EXPECT_EQ(rm4200[0], 0x08);
    // The RM4200 layout keeps 29 identifier bits, one more than the 28 of the RM3200 layout, so
    // the top byte 0xFF becomes 0x1F.
    EXPECT_EQ(rm4200[1], 0x1F);
    // Both decode back to what was meant.
    const auto back = DHDSerial::decode(rm4200);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->model, DHDModel::rm4200);
    EXPECT_EQ(back->frame.id, 0x1FFFFFFFu);
    EXPECT_EQ(back->frame.data.size(), 8u);
}

TEST(DHDDecoding, LayoutsByLength) {
    // A block fits RM3200 if its length is the first byte's high nibble plus 5, and RM4200 if it
    // is the count byte plus 6. So 0x31 needs 3 + 5 = 8 bytes and 0x03 needs 3 + 6 = 9.
    const struct {
        Bytes block;
        std::optional<DHDModel> model;
        uint32_t id;
        Bytes data;
    } cases[] = {
        {{0x31, 0x0E, 0x00, 0x00, 0x00, 0x05, 0x01, 0x52}, DHDModel::rm3200, 0x010E0000, {0x00, 0x05, 0x01}},
        {{0x03, 0x01, 0x0E, 0x00, 0x00, 0x00, 0x05, 0x01, 0xC2}, DHDModel::rm4200, 0x010E0000, {0x00, 0x05, 0x01}},
        {{0x0F, 0x12, 0x34, 0x56, 0x99}, DHDModel::rm3200, 0x0F123456, {}}, // five bytes, high nibble 0
        {{0x00, 0xFF, 0x12, 0x34, 0x56, 0x00}, DHDModel::rm4200, 0x1F123456, {}},
        {{0x31, 0x0E, 0x00, 0x00}, std::nullopt, 0, {}},             // four bytes
        {{0x52, 0x0E, 0x00, 0x00, 0x00, 0x05, 0x01}, std::nullopt, 0, {}}, // neither length
        {{}, std::nullopt, 0, {}},
    };
    for (const auto& c : cases) {
        const auto decoded = DHDSerial::decode(c.block);
        ASSERT_EQ(bool(decoded), bool(c.model)) << DHDSerial::hex(c.block).toStdString();
        if (!decoded) continue;
        EXPECT_EQ(decoded->model, *c.model);
        EXPECT_EQ(decoded->frame.id, c.id);
        EXPECT_EQ(decoded->frame.data, c.data);
        // The last byte is handed back as the checksum, apart from the bytes it covers, so the two
        // can be compared under a chosen variant.
        EXPECT_EQ(decoded->frame.checksum, c.block.back());
        EXPECT_EQ(decoded->frame.covered, Bytes(c.block.begin(), c.block.end() - 1));
    }
}

TEST(DHDParser, UnescapesAndEndsBlocks) {
    const auto received = parseAll(logic5Wire);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, DHDSerial::Received::Kind::block);
    EXPECT_EQ(received[0].terminator, 0x03);
    // A parsed block still ends with its checksum, the form that decode expects.
    Bytes withSum = logic5Block;
    withSum.push_back(0x52);
    EXPECT_EQ(received[0].block, withSum);
}

TEST(DHDParser, ControlBytesInAndOutsideBlocks) {
    using Kind = DHDSerial::Received::Kind;
    // An escaped byte has 0x20 subtracted modulo 256, so 0x00 yields 0xE0. Start and end bytes
    // keep their meaning even right after an escape, and 0x06 and 0x05 count as ACK and NAK only
    // outside a block.
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<Kind> kinds;
        std::vector<Bytes> blocks;
    } cases[] = {
        {"escape then start begins afresh", {0x02, 0x41, 0x0A, 0x02, 0x42, 0x03}, {Kind::block}, {{0x42}}},
        {"escape then end ends the block", {0x02, 0x41, 0x0A, 0x03}, {Kind::block}, {{0x41}}},
        {"escaped low byte wraps", {0x02, 0x0A, 0x00, 0x08}, {Kind::block}, {{0xE0}}},
        {"ACK and NAK outside", {0x06, 0x05, 0x06, 0x41}, {Kind::ack, Kind::nak, Kind::ack}, {}},
        {"ACK and NAK inside are data", {0x02, 0x06, 0x05, 0x03}, {Kind::block}, {{0x06, 0x05}}},
        {"noise outside is ignored", {0x00, 0xFF, 0x03, 0x08, 0x0A}, {}, {}},
        {"start inside restarts", {0x02, 0x41, 0x02, 0x43, 0x08}, {Kind::block}, {{0x43}}},
    };
    for (const auto& c : cases) {
        const auto received = parseAll(c.bytes);
        std::vector<Kind> kinds;
        std::vector<Bytes> blocks;
        for (const auto& r : received) {
            kinds.push_back(r.kind);
            if (r.kind == Kind::block) blocks.push_back(r.block);
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(blocks, c.blocks) << c.name;
    }
}

TEST(DHDParser, ABlockPastThirtyTwoBytesIsDroppedWithItsEnd) {
    Bytes bytes{0x02};
    bytes.insert(bytes.end(), 33, 0x41);
    bytes.push_back(0x03);
    EXPECT_TRUE(parseAll(bytes).empty());
    // Exactly 32 bytes still pass, so the limit is inclusive. One byte more loses the whole block
    // rather than delivering a shortened one.
    Bytes longest{0x02};
    longest.insert(longest.end(), 32, 0x41);
    longest.push_back(0x03);
    const auto received = parseAll(longest);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].block.size(), 32u);
}

TEST(DHDParser, ABlockMaySpanReads) {
    DHDSerial::Parser parser;
    size_t blocks = 0;
    // Feeding single bytes also splits the escape pairs, so a pending 0x0A has to survive in the
    // parser until the next call.
    for (const uint8_t b : logic5Wire) blocks += DHDSerial::parse(parser, &b, 1).size();
    EXPECT_EQ(blocks, 1u);
}

} // namespace
