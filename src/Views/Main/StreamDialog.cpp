#include "Views/Main/StreamDialog.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/WheelGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The accessory area and its rows, top to bottom (label at x 0, control at x 84).
constexpr int accessoryWidth = 380;
constexpr int accessoryHeight = 150;
constexpr int labelWidth = 80;
constexpr int controlX = 84;

QLabel* rowLabel(const QString& text, int top, int height, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, top, labelWidth, height);
    return label;
}

// The accessory's rows stand bottom-up at y 120, 88, 56, 24 and 0 of 150 points.
int topOf(int y, int height) { return accessoryHeight - y - height; }

// The dialog belongs to the main window, also when the menu command came while an
// auxiliary window was in front.
QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
    if (QWidget* active = QApplication::activeWindow()) return active->window();
    return nullptr;
}

} // namespace

FavoriteFiller::FavoriteFiller(StreamStore& store, QLineEdit* url, QLineEdit* name, QLineEdit* minutes,
                               QObject* parent)
    : QObject(parent), store(store), url(url), name(name), minutes(minutes) {}

void FavoriteFiller::pick(int index) {
    const int k = index - 1;
    const auto& streams = store.streams();
    if (k < 0 || k >= streams.size()) return;
    const SavedStream& chosen = streams[k];
    if (url) url->setText(chosen.url);
    if (name) name->setText(chosen.name);
    if (minutes) minutes->setText(StreamStore::minutesText(chosen.minutes));
}

StreamDialog::StreamDialog(StreamStore& store, QWidget* parent) : QDialog(parent) {
    setWindowTitle(L("Stream toevoegen"));
    auto* layout = new QVBoxLayout(this);

    auto* message = new QLabel(L("Stream toevoegen"), this);
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* informative = new QLabel(L("Een internetstream (Icecast/Shoutcast, MP3 of AAC; ook .pls/.m3u) als item in "
                                     "de playlist. De stream speelt de opgegeven tijd en daarna gaat de playlist "
                                     "verder."),
                                   this);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);
    informative->setMaximumWidth(accessoryWidth);
    layout->addWidget(informative);

    auto* accessory = new QWidget(this);
    accessory->setFixedSize(accessoryWidth, accessoryHeight);
    rowLabel(L("Favoriet"), topOf(120, 26), 26, accessory);
    favoriteBox = wheelGuarded(new QComboBox(accessory));
    favoriteBox->setGeometry(controlX, topOf(120, 26), 296, 26);
    if (store.streams().isEmpty()) {
        favoriteBox->addItem(L("Geen favorieten"));
        favoriteBox->setEnabled(false);
    } else {
        favoriteBox->addItem(L("Kies een favoriet…"));
        for (const SavedStream& stream : store.streams()) favoriteBox->addItem(stream.name);
    }

    rowLabel(L("Adres"), topOf(88, 24), 24, accessory);
    addressField = new QLineEdit(accessory);
    addressField->setGeometry(controlX, topOf(88, 24), 296, 24);
    addressField->setPlaceholderText(QStringLiteral("https://stream.example.nl/radio.mp3"));

    rowLabel(L("Naam"), topOf(56, 24), 24, accessory);
    nameField = new QLineEdit(accessory);
    nameField->setGeometry(controlX, topOf(56, 24), 296, 24);
    nameField->setPlaceholderText(L("Naam in de playlist"));

    rowLabel(L("Minuten"), topOf(24, 24), 24, accessory);
    minutesField = new QLineEdit(QStringLiteral("60"), accessory);
    minutesField->setGeometry(controlX, topOf(24, 24), 70, 24);

    keepBox = new QCheckBox(L("Bewaren als favoriet"), accessory);
    keepBox->setGeometry(controlX, topOf(0, 18), 220, 18);
    keepBox->setChecked(true);
    layout->addWidget(accessory);

    auto* filler = new FavoriteFiller(store, addressField, nameField, minutesField, this);
    connect(favoriteBox, &QComboBox::activated, filler, &FavoriteFiller::pick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel = new QPushButton(L("Annuleren"), this);
    add = new QPushButton(L("Toevoegen"), this);
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    addressField->setFocus();
}

Station::StreamDialogAnswer StreamDialog::answer() const {
    return {addressField->text(), nameField->text(), minutesField->text(), keepBox->isChecked()};
}

std::optional<Station::StreamDialogAnswer> StreamDialog::run(QWidget* over) {
    StreamDialog dialog(StreamStore::shared(), over);
    if (over) dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.answer();
}

void StreamDialog::install(Station& station) {
    station.setStreamDialog([] { return run(mainWindow()); });
}

} // namespace vorn
