/*
 * Builds three sections: the remote control web page, the streaming encoder and the list of
 * favourite streams. Plain settings go to stored keys, and RemoteControl and StreamEncoder are
 * told to start, stop or restart where that is needed; their signals come back to the methods that
 * show status and addresses. Favourite streams live in StreamStore: the rows edit them by id
 * through editStream, and streamsChanged leads to showStreams. The status texts come from two
 * static functions that depend on their arguments and the interface language, so they can be used
 * without a page.
 */
#include "Views/Settings/NetworkSettings.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Stored/StreamStore.h"
#include "Surfaces/RemoteControl.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/SecretField.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

// The keys of these settings also serve as object names for several of the controls below.
const StoredSetting remoteOn = StoredSetting::flag("remote.enabled", false);
const StoredSetting remotePort = StoredSetting::integer("remote.port", 8080);
const StoredSetting remoteControl = StoredSetting::flag("remote.control", true);
const StoredSetting encOn = StoredSetting::flag("enc.enabled", false);
const StoredSetting encMount = StoredSetting::text("enc.mount", {});
const StoredSetting streamMount = StoredSetting::text("stream.mount", {});
const QList<int> bitrates{64, 96, 128, 160, 192, 256, 320};

// The encoder's mount point: empty while the key is absent, the placeholder naming the
// mount the encoder falls back on then. Emptying the field gives the key back, so what
// the placeholder names is what an empty field sends to.
QLineEdit* mountField() {
    auto* field = new QLineEdit;
    field->setObjectName(encMount.key());
    // This follower is what fills the field, both with the stored mount and with changes made
    // elsewhere.
    encMount.follow(field, [field](const QVariant& value) { FormRows::show(field, value.toString()); });
    // The fallback is asked for again when stream.mount changes, so the placeholder keeps up with
    // that setting.
    streamMount.follow(field, [field](const QVariant&) { field->setPlaceholderText(StreamEncoder::fallbackMount()); });
    // textEdited comes from typing and not from text set by the program, so showing a stored value
    // does not write it back.
    QObject::connect(field, &QLineEdit::textEdited, field, [](const QString& text) {
        if (text.isEmpty()) Settings::remove(encMount.key());
        else encMount.set(text);
    });
    return field;
}

// Used for both writing and reading numbers on this page. The two must agree, or a decimal sign
// the page itself wrote would not be read back.
QLocale interfaceLocale() { return QLocale(AppLanguage::locale()); }

} // namespace

QString NetworkSettings::title() { return L("Netwerk"); }

NetworkSettings::Status NetworkSettings::remoteStatus(bool running, int clients,
                                                      const std::optional<QString>& lastError) {
    // A running server comes before a remembered error: with two clients the text is "Actief · 2
    // apparaat/apparaten", whatever lastError holds.
    if (running) {
        if (clients <= 0) return {L("Actief"), Theme::ready()};
        return {L("Actief · %1 apparaat/apparaten").arg(clients), Theme::ready()};
    }
    // Not running and no error counts as still starting. That a switched-off server also ends up
    // here does not show, because the constructor hides the status block while the switch is off.
    return {lastError.value_or(L("Start…")), Theme::warn()};
}

NetworkSettings::Status NetworkSettings::encoderStatus(const StreamEncoder::Phase& phase, qint64 sentBytes) {
    using Kind = StreamEncoder::Phase::Kind;
    // There is no default case; the empty status after the switch covers a value outside the four
    // kinds.
    switch (phase.kind) {
    case Kind::off:
        return {L("Uit"), grey(0.6)};
    case Kind::connecting:
        return {L("Verbinden…"), Theme::warn()};
    case Kind::live:
        // SI units count in thousands and one decimal is kept: 1,500,000 bytes becomes 1.5 MB,
        // with the decimal sign of the interface language.
        return {L("Live · %1 verstuurd")
                    .arg(interfaceLocale().formattedDataSize(sentBytes, 1, QLocale::DataSizeSIFormat)),
                Theme::ready()};
    case Kind::waiting:
        // The reason in the phase is shown as it is, so the user reads why the encoder waits.
        return {phase.reason, Theme::onAir()};
    }
    return {};
}

NetworkSettings::NetworkSettings(RemoteControl& remote, StreamEncoder& encoder, StreamStore& streams,
                                 QWidget* parent)
    : QWidget(parent), remote(remote), encoder(encoder), streams(streams) {
    QVBoxLayout* sections = FormRows::scrollingForm(this);
    // Each call to section points this at the new section's layout, so the rows that follow belong
    // to the section opened last. Moving a row across such a call moves it to another section.
    QVBoxLayout* rows = nullptr;

    sections->addWidget(
        FormRows::section(L("Bediening op afstand (telefoon, tablet, andere computer)"), &rows));
    auto* serve = new QCheckBox(menuText(L("Webpagina aanzetten")));
    serve->setObjectName(remoteOn.key());
    // restart is called for switching off as well as on; the new value is not passed along.
    remoteOn.bind(serve, [&remote](const QVariant&) { remote.restart(); });
    rows->addWidget(serve);
    QSpinBox* port = SettingsForm::portField(remotePort);
    // Entered by Return or by leaving the field: the server moves to the port typed.
    connect(port, &QSpinBox::editingFinished, this, [&remote] {
        // Leaving the field with the port unchanged does not disturb a server that is listening on
        // it. A server that is switched on but not listening reports 0, which differs from the
        // port, so leaving the field then tries again.
        if (remoteOn.value().toBool() && remote.listeningPort() != RemoteControl::port()) remote.restart();
    });
    rows->addWidget(FormRows::labelled(L("Poort"), SettingsForm::leading(port)));
    // The reader gives no value when the PIN is missing or cannot be read. That is kept apart from
    // an empty PIN, which means that no PIN is asked for.
    SecretField::Store pinStore{
        [&remote]() -> std::optional<QString> {
            if (remote.pinUnreadable() || remote.pinMissing()) return std::nullopt;
            return remote.pin();
        },
        [&remote](const QString& pin) { return remote.setPin(pin); },
        remote.pinMissing()
            ? RemoteControl::pinMissingText()
            : L("De sleutelbos is niet te lezen: de bewaarde pincode blijft staan tot je een nieuwe typt."),
        true};
    auto* pin = new SecretField(pinStore, L("leeg = geen pincode"));
    pin->setObjectName(QStringLiteral("pin"));
    rows->addWidget(FormRows::labelled(L("Pincode"), pin));
    auto* control = new QCheckBox(menuText(L("Bedienen toestaan (uit = alleen kijken)")));
    control->setObjectName(remoteControl.key());
    // Bound without a callback, so changing this permission does not restart the server from here.
    remoteControl.bind(control);
    rows->addWidget(control);
    // Status and addresses share one container, so that a single setVisible hides both.
    remoteState = new QWidget;
    auto* stateRows = new QVBoxLayout(remoteState);
    stateRows->setContentsMargins(0, 0, 0, 0);
    remoteText = new QLabel;
    remoteText->setObjectName(QStringLiteral("remoteStatus"));
    remoteText->setTextFormat(Qt::PlainText);
    stateRows->addWidget(FormRows::labelled(L("Status"), remoteText));
    // The addresses have a layout of their own, which showAddresses can empty without touching the
    // status row above it.
    addressRows = new QVBoxLayout;
    stateRows->addLayout(addressRows);
    rows->addWidget(remoteState);
    rows->addWidget(SettingsForm::help(L("Open een van deze adressen in de browser van een apparaat in "
                                         "hetzelfde netwerk: hetzelfde scherm als VtPanel "
                                         "(co-host, jingles, playlist, verkeer). Voor een telefoon is "
                                         "/eenvoudig achter het adres prettiger. Op een "
                                         "iPhone: deel → Zet op beginscherm. Een firewall op deze computer "
                                         "moet de poort misschien doorlaten.")));
    remoteOn.follow(remoteState, [this](const QVariant& on) { remoteState->setVisible(on.toBool()); });
    remotePort.follow(this, [this](const QVariant&) { showAddresses(); });
    showRemoteStatus();
    connect(&remote, &RemoteControl::runningChanged, this, &NetworkSettings::showRemoteStatus);
    // Starting or stopping changes both the status and the addresses, hence two connections on
    // this signal. The number of clients and the last error change just the status.
    connect(&remote, &RemoteControl::runningChanged, this, &NetworkSettings::showAddresses);
    connect(&remote, &RemoteControl::clientsChanged, this, &NetworkSettings::showRemoteStatus);
    connect(&remote, &RemoteControl::lastErrorChanged, this, &NetworkSettings::showRemoteStatus);

    sections->addWidget(FormRows::section(L("Streaming-encoder (Icecast, AAC)"), &rows));
    auto* send = new QCheckBox(menuText(L("Uitzenden naar de streamserver")));
    send->setObjectName(encOn.key());
    encOn.bind(send, [&encoder](const QVariant& on) {
        if (on.toBool()) encoder.start();
        else encoder.stop();
    });
    rows->addWidget(send);
    rows->addWidget(FormRows::labelled(
        L("Server"), SettingsForm::textField(StoredSetting::text("enc.host", {}), "stream.example.nl")));
    rows->addWidget(FormRows::labelled(
        L("Poort"), SettingsForm::leading(SettingsForm::portField(StoredSetting::integer("enc.port", 8000)))));
    rows->addWidget(FormRows::labelled(L("Mountpoint"), mountField()));
    rows->addWidget(FormRows::labelled(
        L("Gebruiker"), SettingsForm::textField(StoredSetting::text("enc.user", "source"), "source")));
    auto* password = new SecretField(SecretField::keychain(QStringLiteral("encoder")), {});
    password->setObjectName(QStringLiteral("encoderPassword"));
    rows->addWidget(FormRows::labelled(L("Wachtwoord (source)"), password));
    auto* bitrate = wheelGuarded(new QComboBox);
    bitrate->setObjectName(QStringLiteral("enc.bitrate"));
    for (const int rate : bitrates) bitrate->addItem(QString::number(rate) + QStringLiteral(" kbit/s"), rate);
    // The default of 128 is one of the offered rates, so the picker has an item to select when
    // nothing is stored.
    StoredSetting::integer("enc.bitrate", 128).bind(bitrate);
    rows->addWidget(FormRows::labelled(L("Bitrate"), bitrate));
    rows->addWidget(
        FormRows::labelled(L("Naam van de stream"),
                           SettingsForm::textField(StoredSetting::text("enc.name", "Vorn Playout"), {})));
    encoderText = new QLabel;
    encoderText->setObjectName(QStringLiteral("encoderStatus"));
    encoderText->setTextFormat(Qt::PlainText);
    rows->addWidget(FormRows::labelled(L("Status"), encoderText));
    auto* reconnect = new QPushButton(menuText(L("Opnieuw verbinden")));
    reconnect->setObjectName(QStringLiteral("reconnect"));
    rows->addWidget(reconnect, 0, Qt::AlignRight);
    // The server, port, mount, user, bitrate and name fields are set up without a call to the
    // encoder. This button is how the page reconnects while the encoder stays on.
    connect(reconnect, &QPushButton::clicked, this, [&encoder] { encoder.restart(); });
    // Disabled while the encoder is off, so that this button cannot restart what the switch has
    // turned off.
    encOn.follow(reconnect, [reconnect](const QVariant& on) { reconnect->setEnabled(on.toBool()); });
    rows->addWidget(SettingsForm::help(L("Bron is de program-ingang (tabblad Audio → Program-ingang): wat er "
                                         "echt uit de tafel komt, met microfoons. Zet "
                                         "die eerst aan. De titel in de player van de luisteraar stel je in "
                                         "bij Uitvoer → Stream (zelfde server, "
                                         "admin-gegevens).")));
    showEncoderStatus();
    // The status text combines phase and byte count, so both signals lead to the same method,
    // which reads the two together.
    connect(&encoder, &StreamEncoder::phaseChanged, this, &NetworkSettings::showEncoderStatus);
    connect(&encoder, &StreamEncoder::sentBytesChanged, this, &NetworkSettings::showEncoderStatus);

    sections->addWidget(
        FormRows::section(L("Favoriete streams (externe streams in de playlist)"), &streamRows));
    // This label stays in the layout for good; showStreams shows or hides it and skips it when it
    // clears the rows.
    noStreams = new QLabel(L("Nog geen. Voeg een stream toe met Bestand → Stream toevoegen… (Ctrl+U)."));
    noStreams->setObjectName(QStringLiteral("noStreams"));
    noStreams->setTextFormat(Qt::PlainText);
    setTextColor(noStreams, grey(0.6));
    streamRows->addWidget(noStreams);
    showStreams();
    connect(&streams, &StreamStore::streamsChanged, this, &NetworkSettings::showStreams);
    sections->addStretch(1);
}

void NetworkSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The computer's addresses can change while the page is hidden, and no signal connected here
    // reports that. They are therefore read again whenever the page appears.
    showAddresses();
}

void NetworkSettings::showRemoteStatus() {
    const Status status = remoteStatus(remote.running(), remote.clients(), remote.lastError());
    remoteText->setText(status.text);
    setTextColor(remoteText, status.colour);
}

void NetworkSettings::showAddresses() {
    // The layout gives up its item but not the row widget, so both are deleted. Deleting at once
    // is possible because the copy buttons in these rows do not lead back to this method.
    while (QLayoutItem* item = addressRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Only the port the server really listens on is worth opening.
    const quint16 listening = remote.listeningPort();
    // Port 0 means that the server is not listening; the list then stays empty.
    if (!listening) return;
    for (const QString& address : RemoteControl::addresses(listening)) {
        auto* row = new QWidget;
        row->setObjectName(address);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(address);
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        auto* copy = FormRows::smallButton(L("Kopieer"));
        // The address is copied into the handler, since the loop variable is gone by the time the
        // button is clicked.
        copy->setObjectName(QStringLiteral("copy"));
        connect(copy, &QPushButton::clicked, copy,
                [address] { QApplication::clipboard()->setText(address); });
        line->addWidget(text);
        line->addWidget(copy);
        line->addStretch(1);
        addressRows->addWidget(row);
    }
}

void NetworkSettings::showEncoderStatus() {
    const Status status = encoderStatus(encoder.phase(), encoder.sentBytes());
    encoderText->setText(status.text);
    setTextColor(encoderText, status.colour);
}

// The rows are made again only when streams come or go, so a field being typed in keeps
// its caret; an edit that comes back is shown only where the text differs.
void NetworkSettings::showStreams() {
    // Ids are compared in order, so a stream that moved causes a rebuild just like one that was
    // added or removed.
    QList<QUuid> ids;
    for (const SavedStream& stream : streams.streams()) ids << stream.id;
    noStreams->setVisible(ids.isEmpty());
    if (ids == shownStreams) {
        for (const SavedStream& stream : streams.streams()) {
            // The row was named after the stream's id in streamRow, and its fields are found by
            // the names given there; these names must stay the same in both places.
            QWidget* row = findChild<QWidget*>(stream.id.toString(QUuid::WithoutBraces));
            if (!row) continue;
            FormRows::show(row->findChild<QLineEdit*>(QStringLiteral("name")), stream.name);
            FormRows::show(row->findChild<QLineEdit*>(QStringLiteral("url")), stream.url);
            auto* minutes = row->findChild<QLineEdit*>(QStringLiteral("minutes"));
            // Name and address are stored with each keystroke, but minutes only when the field is
            // left. While it has the focus its text may be ahead of the stored value, such as "12"
            // on the way to "125", and must not be overwritten.
            if (!minutes->hasFocus()) FormRows::show(minutes, interfaceLocale().toString(stream.minutes));
        }
        return;
    }
    shownStreams = ids;
    // Counts down because deleting a widget also removes its layout item and shifts the later
    // ones; counting up would skip rows.
    for (int i = streamRows->count() - 1; i >= 0; --i) {
        QWidget* widget = streamRows->itemAt(i)->widget();
        if (widget && widget != noStreams) delete widget;
    }
    for (const SavedStream& stream : streams.streams()) streamRows->addWidget(streamRow(stream));
}

QWidget* NetworkSettings::streamRow(const SavedStream& stream) {
    auto* row = new QWidget;
    // This name is how showStreams finds the row again after an edit.
    row->setObjectName(stream.id.toString(QUuid::WithoutBraces));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The handlers outlive the stream reference passed in, so they keep a copy of the id and look
    // the stream up again when they run.
    const QUuid id = stream.id;

    auto* name = new QLineEdit(stream.name);
    name->setObjectName(QStringLiteral("name"));
    name->setPlaceholderText(L("Naam"));
    name->setFixedWidth(160);
    // Puts the caret at the start, so a name too long for the field shows its beginning rather
    // than its end.
    name->setCursorPosition(0);
    connect(name, &QLineEdit::textEdited, this,
            [this, id](const QString& text) { editStream(id, [&](SavedStream& s) { s.name = text; }); });
    auto* url = new QLineEdit(stream.url);
    url->setObjectName(QStringLiteral("url"));
    url->setPlaceholderText(L("Adres"));
    url->setCursorPosition(0);
    connect(url, &QLineEdit::textEdited, this,
            [this, id](const QString& text) { editStream(id, [&](SavedStream& s) { s.url = text; }); });
    auto* minutes = new QLineEdit(interfaceLocale().toString(stream.minutes));
    minutes->setObjectName(QStringLiteral("minutes"));
    minutes->setPlaceholderText(L("Min"));
    minutes->setFixedWidth(50);
    // Only a finite number is taken; anything else brings back the stored value.
    connect(minutes, &QLineEdit::editingFinished, this, [this, id, minutes] {
        bool ok = false;
        // The text is read in the interface language's notation: with Dutch, "4,5" gives 4.5.
        // Spaces around it are dropped first.
        const double value = interfaceLocale().toDouble(minutes->text().trimmed(), &ok);
        // The check on ok refuses text such as "abc"; isfinite also refuses infinity and NaN,
        // which can be read as numbers.
        if (ok && std::isfinite(value)) editStream(id, [&](SavedStream& s) { s.minutes = value; });
        // The field is rewritten from the store after a good entry too, so it ends up in the
        // page's own notation: "4,50" becomes "4,5".
        for (const SavedStream& s : streams.streams())
            if (s.id == id) minutes->setText(interfaceLocale().toString(s.minutes));
    });
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("delete"));
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::onAir()));
    remove->setAutoRaise(true);
    remove->setToolTip(L("Verwijderen"));
    connect(remove, &QToolButton::clicked, this, [this, id] {
        QList<SavedStream> kept;
        for (const SavedStream& s : streams.streams())
            if (s.id != id) kept << s;
        streams.setStreams(kept);
    });
    line->addWidget(name);
    line->addWidget(url, 1);
    line->addWidget(minutes);
    line->addWidget(remove);
    return row;
}

void NetworkSettings::editStream(const QUuid& id, const std::function<void(SavedStream&)>& edit) {
    // The edit is applied to a copy, which leaves the store's own list untouched for the
    // comparison below. An id that is no longer there changes nothing.
    QList<SavedStream> list = streams.streams();
    for (SavedStream& stream : list)
        if (stream.id == id) edit(stream);
    // An edit without effect, such as leaving the minutes field with the same number in it, is not
    // handed to the store.
    if (list != streams.streams()) streams.setStreams(list);
}

} // namespace vorn
