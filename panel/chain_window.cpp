#include "panel/chain_window.h"

#include "panel/modules_view.h"
#include "panel/toolkit.h"
#include "panel/waveform_view.h"
#include "sim/vcd.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

using panel::Face;

ChainWindow::ChainWindow(sim::VirtualChain& chain, QWidget* parent)
    : QWidget(parent), chain_(chain), recorder_(chain)
{
    setObjectName(QStringLiteral("ChainWindow"));
    setWindowTitle(QStringLiteral("VIRTUÁLNÍ ŘETĚZEC SIM%1").arg(chain_.modules()));
    setAttribute(Qt::WA_QuitOnClose, false);  // never keeps the program running on its own
    setFont(toolkit::arial(8.25));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("ZOBRAZENÍ:"), this));
    matrix_button_ = new QRadioButton(QStringLiteral("&MATICE 8 × 8"), this);
    digits_button_ = new QRadioButton(QStringLiteral("&SEDMISEGMENTOVÉ ČÍSLICE"), this);
    matrix_button_->setChecked(true);
    auto* faces = new QButtonGroup(this);
    faces->addButton(matrix_button_);
    faces->addButton(digits_button_);
    top->addWidget(matrix_button_);
    top->addWidget(digits_button_);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("PO ZAPNUTÍ NAPÁJENÍ:"), this));
    power_up_ = new QComboBox(this);
    power_up_->setObjectName(QStringLiteral("powerUp"));
    power_up_->addItem(QStringLiteral("JAKO V KATALOGU"));
    power_up_->addItem(QStringLiteral("JAKO KLON"));
    power_up_->setToolTip(QStringLiteral(
        "Klony po zapnutí mívají v registrech číslic náhodné hodnoty a některé svítí v testu displeje."));
    top->addWidget(power_up_);
    auto* power = new QPushButton(QStringLiteral("ZAPNOUT NAPÁJENÍ ZNOVU"), this);
    power->setObjectName(QStringLiteral("powerCycle"));
    top->addWidget(power);

    modules_ = new panel::ModulesView(chain_, this);
    auto* legend = new QLabel(QStringLiteral("Registry šestnáctkově: 1–8 číslice 0–7, 9 dekódování, A jas, "
                                             "B počet číslic, C provoz, F test displeje."),
                              this);

    auto* strip_bar = new QHBoxLayout;
    strip_bar->addWidget(new QLabel(QStringLiteral("PRŮBĚH POSLEDNÍHO PŘÍKAZU"), this));
    strip_bar->addStretch(1);
    auto* zoom_out = new QPushButton(QStringLiteral("−"), this);
    auto* zoom_in = new QPushButton(QStringLiteral("+"), this);
    auto* zoom_fit = new QPushButton(QStringLiteral("CELÝ PRŮBĚH"), this);
    auto* save = new QPushButton(QStringLiteral("&ULOŽIT PRŮBĚH…"), this);
    zoom_out->setObjectName(QStringLiteral("zoomOut"));
    zoom_in->setObjectName(QStringLiteral("zoomIn"));
    zoom_fit->setObjectName(QStringLiteral("zoomFit"));
    save->setObjectName(QStringLiteral("saveWaveform"));
    zoom_out->setToolTip(QStringLiteral("Oddálit (Ctrl + kolečko myši)"));
    zoom_in->setToolTip(QStringLiteral("Přiblížit (Ctrl + kolečko myši)"));
    save->setToolTip(QStringLiteral("Uloží průběh jako soubor VCD pro GTKWave, PulseView nebo sigrok-cli."));
    for (QPushButton* button : {zoom_out, zoom_in})
        button->setFixedWidth(32);
    strip_bar->addWidget(zoom_out);
    strip_bar->addWidget(zoom_in);
    strip_bar->addWidget(zoom_fit);
    strip_bar->addSpacing(12);
    strip_bar->addWidget(save);

    scroll_bar_ = new QScrollBar(Qt::Horizontal, this);
    waveform_ = new panel::WaveformView(*scroll_bar_, this);
    waveform_->setRecording(recorder_.last_command());  // nothing yet
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(modules_, 1);
    layout->addWidget(legend);
    layout->addLayout(strip_bar);
    layout->addWidget(waveform_);
    layout->addWidget(scroll_bar_);
    layout->addWidget(status_);

    connect(matrix_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setFace(Face::matrix);
    });
    connect(digits_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setFace(Face::digits);
    });
    connect(power, &QPushButton::clicked, this, [this] { powerCycle(QRandomGenerator::global()->generate()); });
    connect(zoom_in, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomIn);
    connect(zoom_out, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomOut);
    connect(zoom_fit, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomToFit);
    connect(save, &QPushButton::clicked, this, &ChainWindow::askAndSaveWaveform);

    refresh();
}

void ChainWindow::setFace(Face face)
{
    const QSignalBlocker quiet_matrix(matrix_button_);
    const QSignalBlocker quiet_digits(digits_button_);
    (face == Face::matrix ? matrix_button_ : digits_button_)->setChecked(true);
    if (face == modules_->face())
        return;
    modules_->setFace(face);
    // Seven-segment modules are much lower than matrices: the window follows.
    if (!isMaximized() && !isFullScreen()) {
        layout()->activate();
        resize(width(), sizeHint().height());
    }
    emit faceChanged(face);
}

Face ChainWindow::face() const { return modules_->face(); }

void ChainWindow::endOfCommand()
{
    if (recorder_.end_command())
        waveform_->setRecording(recorder_.last_command());
    refresh();
}

void ChainWindow::refresh()
{
    if (chain_.revision() == seen_revision_)
        return;
    seen_revision_ = chain_.revision();
    modules_->chainChanged();
}

const sim::Recording& ChainWindow::lastCommand() const { return recorder_.last_command(); }

std::string ChainWindow::waveformVcd() const
{
    const auto& command = lastCommand();
    return sim::vcd_text(command.events, command.initial, command.origin_ns());
}

bool ChainWindow::saveWaveform(const QString& path)
{
    if (lastCommand().empty()) {
        status_->setText(QStringLiteral("Není co uložit: zatím nebyl odeslán žádný příkaz."));
        return false;
    }
    const std::string text = waveformVcd();
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written) {
        status_->setText(QStringLiteral("PRŮBĚH NELZE ULOŽIT: %1").arg(file.errorString()));
        return false;
    }
    status_->setText(QStringLiteral("Průběh uložen: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ChainWindow::askAndSaveWaveform()
{
    // The dialog adds the suffix itself, so it asks before replacing the file really written.
    QFileDialog dialog(this, QStringLiteral("ULOŽIT PRŮBĚH"), QDir::home().filePath(QStringLiteral("prubeh.vcd")),
                       QStringLiteral("Value Change Dump (*.vcd);;Všechny soubory (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vcd"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveWaveform(dialog.selectedFiles().constFirst());
}

void ChainWindow::powerCycle(std::uint32_t seed)
{
    const bool clone = power_up_->currentIndex() == 1;
    chain_.reset(clone ? sim::PowerUp::clone : sim::PowerUp::datasheet, seed);
    recorder_.mark();
    refresh();
    status_->setText(clone ? QStringLiteral("Napájení zapnuto znovu, moduly jako klony.")
                           : QStringLiteral("Napájení zapnuto znovu, moduly podle katalogového listu."));
}

QString ChainWindow::statusText() const { return status_->text(); }
