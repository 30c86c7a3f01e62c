// The console link's commands, the blocks and inputs it receives, and the mappings
// that turn inputs into actions.
#include "Console/DHDControl.h"

#include "Console/DHDSerialLine.h"
#include "Core/AppLanguage.h"
#include "Playout/Actions/SurfaceActions.h"

#include <algorithm>

namespace vorn {

namespace {

std::vector<uint8_t> high16(int number) { return {uint8_t((number >> 8) & 0xFF), uint8_t(number & 0xFF)}; }

QString namePart(const std::optional<QString>& name) {
    return name ? QStringLiteral(" (") + *name + QLatin1Char(')') : QString();
}

QString identifierText(uint32_t id) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(id, 7, 16, QLatin1Char('0')).toUpper();
}

} // namespace

uint32_t DHDControl::commandID(uint8_t command) const {
    for (int shift = 0; shift <= 24; shift += 8)
        if (((idTemplate >> shift) & 0xFF) == logicCommand)
            return (idTemplate & ~(0xFFu << shift)) | uint32_t(command) << shift;
    const bool series52 = consoleModel == Model::rm4200 || chosenTransport == Transport::ecpTCP;
    return (uint32_t(command) << 16) + (series52 ? 0x11000000u : 0x01000000u);
}

// Faders count from 1 here and from 0 on the wire.
std::vector<uint8_t> DHDControl::faderBytes(int fader) const { return high16(std::max(fader - 1, 0)); }

void DHDControl::sendLogic(int logic, bool on) {
    // 0 is what an unfilled row or field holds: no console logic.
    if (logic < 1) return;
    std::vector<uint8_t> data = high16(logic);
    data.push_back(on ? 1 : 0);
    send(commandID(logicCommand), data);
    log(L("→ logic %1%2 %3").arg(QString::number(logic), namePart(logicName(logic)), onWord(on)));
}

void DHDControl::sendPFL(int fader, bool on, bool byChannel) {
    if (byChannel) {
        send(commandID(pflCommand), {0x10, uint8_t(std::clamp(fader, 0, 255)), uint8_t(on ? 1 : 0), 0x00});
        log(L("→ PFL kanaal %1%2 %3").arg(QString::number(fader), namePart(faderName(fader, true)), onWord(on)));
        return;
    }
    std::vector<uint8_t> data = faderBytes(fader);
    data.insert(data.end(), {uint8_t(on ? 1 : 0), 0x00});
    send(commandID(pflCommand), data);
    log(L("→ PFL fader %1%2 %3").arg(QString::number(fader), QString(), onWord(on)));
}

void DHDControl::sendChannelOn(int fader, bool on, bool byChannel) {
    if (byChannel) {
        send(commandID(channelOnCommand), {0x10, uint8_t(std::clamp(fader, 0, 255)), uint8_t(on ? 1 : 0)});
        log(L("→ kanaal %1%2 %3").arg(QString::number(fader), namePart(faderName(fader, true)), onWord(on)));
        return;
    }
    std::vector<uint8_t> data = faderBytes(fader);
    data.push_back(on ? 1 : 0);
    send(commandID(channelOnCommand), data);
    log(L("→ kanaal fader %1%2 %3").arg(QString::number(fader), QString(), onWord(on)));
}

void DHDControl::send(uint32_t id, const std::vector<uint8_t>& data) {
    // The RM4200D always takes its own sum; the RM3200D the recognised checksum.
    const ChecksumVariant variant = consoleModel == Model::rm4200 ? ChecksumVariant::sumXorAA
                                                                  : detected.value_or(ChecksumVariant::crcShiftFirstMSB);
    line->write(DHDSerial::frame(consoleModel, id, data, variant));
}

void DHDControl::handleFrame(const std::vector<uint8_t>& block, uint8_t) {
    const std::optional<DHDSerial::Decoded> decoded = DHDSerial::decode(block);
    if (!decoded) {
        log(L("← onbekend blok: %1").arg(DHDSerial::hex(block)));
        return;
    }
    bool matched = false;
    countChecksums(decoded->frame, matched);
    const QString info = matched ? QStringLiteral("checksum ok") : QStringLiteral("checksum ?");
    // Once the console's checksum is known, a block it does not reproduce is line noise
    // and must not start anything; before that a block no variant reproduces still acts,
    // but never takes over the identifier every later command is built on.
    const bool reproduced = detected ? DHDSerial::checksum(*detected, decoded->frame.covered) == decoded->frame.checksum
                                     : matched;
    const BlockTrust trust = detected && !reproduced ? BlockTrust::monitorOnly
                             : !reproduced           ? BlockTrust::keepLogicID
                                                     : BlockTrust::full;
    if (trust != BlockTrust::monitorOnly && decoded->model != consoleModel)
        log(L("Let op: dit blok heeft de opbouw van een %1").arg(label(decoded->model)));
    handleBlock(decoded->frame.id, decoded->frame.data, info, trust);
}

void DHDControl::countChecksums(const DHDFrame& frame, bool& matched) {
    for (const ChecksumVariant variant : DHDSerial::allVariants())
        if (DHDSerial::checksum(variant, frame.covered) == frame.checksum) {
            ++checksumHits[variant];
            matched = true;
        }
    // The first variant with the most hits; the adopted one stays on a tie.
    std::optional<ChecksumVariant> best;
    for (const ChecksumVariant variant : DHDSerial::allVariants())
        if (!best || checksumHits[variant] > checksumHits[*best]) best = variant;
    if (detected && checksumHits[*detected] == checksumHits[*best]) return;
    if (checksumHits[*best] <= 1) return;
    detected = best;
    checksumText = L("Checksum herkend: %1 (%2 berichten)").arg(DHDSerial::label(*best), QString::number(checksumHits[*best]));
    emit checksumInfoChanged();
}

void DHDControl::handleBlock(uint32_t id, const std::vector<uint8_t>& data, const QString& info, BlockTrust trust) {
    const QString idText = identifierText(id);
    if (data.size() < 3) {
        log(QStringLiteral("← ID ") + idText + QStringLiteral(" · data ") + DHDSerial::hex(data) + QStringLiteral(" · ") + info);
        return;
    }
    const int logic = data[0] * 256 + data[1];
    const bool on = data[2] != 0;
    log(L("← logic %1%2 %3 · ID %4 · %5")
            .arg(QString::number(logic), namePart(logicName(logic)), onWord(on), idText, info));
    if (trust == BlockTrust::monitorOnly) return;
    // Logic 0 stands for "not filled in" in every row and field: it names no input.
    if (logic >= 1) emit logicChanged(logic, on);
    if (trust == BlockTrust::full && data.size() == 3 && id != idTemplate) setLogicID(id);
    processInput(DHDMapping::Source::logic, logic, on);
}

void DHDControl::processInput(DHDMapping::Source source, int number, bool on) {
    if (learningID && number >= 1) {
        const auto row = std::find_if(mappingList.cbegin(), mappingList.cend(),
                                      [this](const DHDMapping& mapping) { return mapping.id == *learningID; });
        if (row != mappingList.cend() && on) {
            QList<DHDMapping> list = mappingList;
            DHDMapping& learned = list[row - mappingList.cbegin()];
            learned.logic = number;
            learned.source = source == DHDMapping::Source::logic ? std::nullopt
                                                                 : std::optional<QString>(DHDMapping::toString(source));
            setMappings(std::move(list));
            setLearning(std::nullopt);
            return; // the learning input carries out nothing
        }
    }
    // Actions may change the list; the rows of this input are those of now.
    const QList<DHDMapping> list = mappingList;
    for (const DHDMapping& mapping : list) {
        if (mapping.logic < 1 || mapping.logic != number || mapping.sourceKind() != source) continue;
        const QString& code = on ? mapping.onAction : mapping.offAction;
        if (!code.isEmpty()) SurfaceActions::press(SurfaceAction(code), station());
    }
}

void DHDControl::addMapping() {
    const DHDMapping mapping;
    QList<DHDMapping> list = mappingList;
    list.append(mapping);
    setMappings(std::move(list));
    setLearning(mapping.id);
}

void DHDControl::removeMapping(const QUuid& id) {
    QList<DHDMapping> list = mappingList;
    list.removeIf([&id](const DHDMapping& mapping) { return mapping.id == id; });
    setMappings(std::move(list));
    if (learningID == id) setLearning(std::nullopt);
}

// Names come from one source at a time: the control API's own, or the console tool's export.
std::optional<QString> DHDControl::logicName(int logic) const {
    const auto known = [](const auto& names, auto key) {
        const auto name = names.constFind(key);
        return name == names.cend() ? std::nullopt : std::optional<QString>(*name);
    };
    if (chosenTransport == Transport::controlAPI) return known(apiLogicNames, logic);
    // Reports and the stored rows carry 16-bit numbers, the export full identifiers.
    if (std::optional<QString> name = known(toolExportNames, qint64(logic))) return name;
    return known(toolExportShortNames, logic);
}

std::optional<QString> DHDControl::faderName(int number, bool channel) const {
    if (channel) {
        for (const DHDExport::Channel& exported : exportChannels())
            if (qint64(exported.number) == number) return exported.name;
        return std::nullopt;
    }
    const auto label = apiFaderLabels.constFind(number);
    return label == apiFaderLabels.cend() ? std::nullopt : std::optional<QString>(*label);
}

} // namespace vorn
