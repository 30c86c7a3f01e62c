/*
 * Builds the output page: the title format, the on-air screen, the title sent to the stream
 * server, and a last block to send again. Fields are bound to stored settings, except the stream
 * password, which goes through a keychain-backed field. Two settings also shape the page: the
 * server type decides which stream rows show, and the screen switch creates or deletes the block
 * of OnAirScreenSettings. The publisher's last reports flow back through its signals into two
 * labels, and both resend buttons call the same publisher method.
 */
#include "Views/Settings/OutputSettings.h"

#include "Broadcast/NowPlaying.h"
#include "Core/AppLanguage.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/OnAirScreenSettings.h"
#include "Views/Settings/SecretField.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorn {

namespace {

// These two are shared at file level because each is bound to a control and also followed to
// change the layout; the other settings are made on the spot.
const StoredSetting oasEnabled = StoredSetting::flag("oas.enabled", false);
const StoredSetting streamType = StoredSetting::text("stream.type", "icecast");

// The setting's key serves as the object name, so a renamed key also changes the name by which the
// widget can be found.
QCheckBox* toggle(const QString& label, const StoredSetting& setting) {
    auto* box = new QCheckBox(menuText(label));
    box->setObjectName(setting.key());
    setting.bind(box);
    return box;
}

// A report of the publisher's last send, plain text as it came.
QLabel* lastSend(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    // A QLabel otherwise guesses the format, and a reply containing tags would be rendered instead
    // of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString OutputSettings::title() { return L("Uitvoer"); }

// The publisher and the link are kept by reference, in the button handlers and in the member, so
// both must outlive the page.
OutputSettings::OutputSettings(NowPlaying& publisher, OnAirScreenLink& link, QWidget* parent)
    : QWidget(parent), link(link) {
    sections = FormRows::scrollingForm(this);
    QVBoxLayout* rows = nullptr;

    sections->addWidget(FormRows::section(L("Algemeen"), &rows));
    rows->addWidget(FormRows::labelled(
        L("Opmaak"), SettingsForm::textField(StoredSetting::text("np.format", "%artist% - %title%"),
                                             "%artist% - %title%")));
    rows->addWidget(SettingsForm::help(L("Gebruik %artist% en %title%.")));
    rows->addWidget(toggle(L("Jingles en korte items (< 30 s) niet doorgeven"),
                           StoredSetting::flag("np.skipShort", true)));
    rows->addWidget(FormRows::labelled(
        L("Tekst als er niets speelt"),
        SettingsForm::textField(StoredSetting::text("np.idle", {}), L("leeg = laatste titel laten staan"))));

    sections->addWidget(FormRows::section(L("Astra Studio OnAirScreen"), &rows));
    rows->addWidget(toggle(L("OnAirScreen aansturen"), oasEnabled));
    rows->addWidget(FormRows::labelled(
        L("IP-adres"), SettingsForm::textField(StoredSetting::text("oas.host", "127.0.0.1"), "127.0.0.1")));
    rows->addWidget(FormRows::labelled(
        L("UDP-poort"), SettingsForm::leading(SettingsForm::portField(StoredSetting::integer("oas.port", 3310)))));
    QLabel* lastOAS = lastSend("lastOAS");
    rows->addWidget(FormRows::labelled(L("Laatste"), lastOAS));
    auto* resendRow = new QHBoxLayout;
    resendRow->addWidget(
        SettingsForm::help(L("Standaardpoort van OnAirScreen: 3310. Elk commando hieronder staat los aan "
                             "of uit, zodat bijvoorbeeld de DHD-tafel een LED of timer zelf kan aansturen.")),
        1);
    auto* resend = new QPushButton(menuText(L("Opnieuw versturen")));
    resend->setObjectName(QStringLiteral("resendScreen"));
    resendRow->addWidget(resend);
    rows->addLayout(resendRow);
    connect(resend, &QPushButton::clicked, this, [&publisher] { publisher.resend(); });

    // The stream block has its own pointer, separate from rows, which is pointed at yet another
    // block further down.
    QVBoxLayout* streamRows = nullptr;
    QGroupBox* streamBox = FormRows::section(L("Stream (titel in de player van de luisteraar)"), &streamRows);
    sections->addWidget(streamBox);
    streamRows->addWidget(
        toggle(L("Titel naar de streamserver sturen"), StoredSetting::flag("stream.enabled", false)));
    auto* server = wheelGuarded(new QComboBox);
    server->setObjectName(streamType.key());
    for (const auto type : NowPlaying::allStreamTypes()) {
        // Indexed by the enum's number, so the order must match NowPlaying::StreamType. A type
        // beyond the list gets an empty label, since value() does not fail on a bad index.
        static const QStringList labels{"Icecast", "Shoutcast v1", "Shoutcast v2"};
        server->addItem(labels.value(int(type)), NowPlaying::toString(type));
    }
    streamType.bind(server);
    streamRows->addWidget(FormRows::labelled(L("Server"), server));
    streamRows->addWidget(
        FormRows::labelled(L("Server (host)"), SettingsForm::textField(StoredSetting::text("stream.host", {}),
                                                                       QStringLiteral("stream.example.nl"))));
    streamRows->addWidget(
        FormRows::labelled(L("Poort"), SettingsForm::leading(SettingsForm::portField(
                                           StoredSetting::integer("stream.port", 8000)))));
    QWidget* mountRow = FormRows::labelled(
        L("Mountpoint"), SettingsForm::textField(StoredSetting::text("stream.mount", "/stream"), "/stream"));
    streamRows->addWidget(mountRow);
    // The stream ID borrows the port field, and so accepts the same numbers as a port; its default
    // is 1.
    QWidget* sidRow = FormRows::labelled(
        L("Stream-ID (sid)"), SettingsForm::leading(SettingsForm::portField(StoredSetting::integer("stream.sid", 1))));
    streamRows->addWidget(sidRow);
    QLineEdit* user = SettingsForm::textField(StoredSetting::text("stream.user", "admin"), {});
    QWidget* userRow = FormRows::labelled(L("Gebruiker"), user);
    streamRows->addWidget(userRow);
    auto* password = new SecretField(SecretField::keychain(QStringLiteral("stream")), {});
    password->field()->setObjectName(QStringLiteral("streamPassword"));
    // This row is put together by hand because its label changes with the server type, so the
    // label has to stay within reach of the follower below.
    auto* passwordLabel = new QLabel;
    passwordLabel->setObjectName(QStringLiteral("streamPasswordLabel"));
    auto* passwordRow = new QWidget;
    auto* passwordLine = new QHBoxLayout(passwordRow);
    passwordLine->setContentsMargins(0, 0, 0, 0);
    passwordLine->addWidget(passwordLabel, 0, Qt::AlignTop);
    passwordLine->addWidget(password, 1);
    streamRows->addWidget(passwordRow);
    streamRows->addWidget(SettingsForm::help(L("Het wachtwoord staat in de sleutelbos. Icecast: "
                                               "admin-gebruiker, of 'source' met het source-wachtwoord.")));
    QLabel* lastStream = lastSend("lastStream");
    streamRows->addWidget(FormRows::labelled(L("Laatste"), lastStream));
    // A stored type that is none of the three shows the Icecast fields.
    streamType.follow(streamBox, [=](const QVariant& value) {
        // Shoutcast v1 hides mountpoint, stream ID and user, leaving the password labelled as the
        // admin's. Shoutcast v2 shows stream ID and user, Icecast mountpoint and user. Hidden rows
        // stay bound to their settings, so switching back brings their values up again. The row
        // pointers are captured by value, as the constructor's locals are gone when a later change
        // arrives.
        const auto type =
            NowPlaying::streamTypeFromString(value.toString()).value_or(NowPlaying::StreamType::icecast);
        mountRow->setVisible(type == NowPlaying::StreamType::icecast);
        sidRow->setVisible(type == NowPlaying::StreamType::shoutcast2);
        userRow->setVisible(type != NowPlaying::StreamType::shoutcast1);
        user->setPlaceholderText(type == NowPlaying::StreamType::shoutcast2 ? QStringLiteral("admin")
                                                                            : L("admin of source"));
        passwordLabel->setText(type == NowPlaying::StreamType::shoutcast1 ? L("Wachtwoord (admin)")
                                                                          : L("Wachtwoord"));
    });

    sections->addWidget(FormRows::section(QString(), &rows));
    auto* resendNow = new QPushButton(menuText(L("Nu opnieuw versturen")));
    resendNow->setObjectName(QStringLiteral("resendNow"));
    rows->addWidget(resendNow, 0, Qt::AlignLeft);
    connect(resendNow, &QPushButton::clicked, this, [&publisher] { publisher.resend(); });
    // The stretch stays last and takes up spare height, keeping the blocks together at the top.
    sections->addStretch(1);

    // Either signal refreshes both labels, which is harmless because the texts are read anew from
    // the publisher.
    const auto showLast = [&publisher, lastOAS, lastStream] {
        lastOAS->setText(publisher.lastOAS());
        lastStream->setText(publisher.lastStream());
    };
    // Called once by hand, so a report from before the page was opened is visible without waiting
    // for the next send.
    showLast();
    connect(&publisher, &NowPlaying::lastOASChanged, this, showLast);
    connect(&publisher, &NowPlaying::lastStreamChanged, this, showLast);
    // Comes after the blocks are in place, because showOnAirScreen inserts at a fixed position
    // that counts on the first two being there.
    oasEnabled.follow(this, [this](const QVariant& on) { showOnAirScreen(on.toBool()); });
}

// The screen's blocks stand between its own block and the stream block; their keys keep
// their values while hidden.
void OutputSettings::showOnAirScreen(bool on) {
    // Makes a repeated value harmless: a second true would otherwise add another set of blocks and
    // lose hold of the first.
    if (on == bool(screen)) return;
    if (on) {
        screen = new OnAirScreenSettings(link);
        // Index 0 is the general block and 1 the screen's own, so 2 lands just before the stream
        // block. Adding a block above means raising this number.
        sections->insertWidget(2, screen);
    } else {
        // Qt takes a deleted widget out of its layout and parent, so the stream block moves back
        // to index 2. Nothing entered is lost, as the values live in the settings.
        delete screen.data();
    }
}

} // namespace vorn
