#include "panel/chain_window.h"

#include "chain/czech_count.h"
#include "panel/chain_controls.h"
#include "panel/chain_window_sizing.h"
#include "panel/command_runner.h"
#include "panel/flow_layout.h"
#include "panel/modules_view.h"
#include "panel/toolkit.h"
#include "panel/waveform_strip.h"
#include "panel/waveform_view.h"
#include "panel/whole_file.h"
#include "sim/adapter.h"
#include "sim/vcd.h"
#include "timing/counter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

using panel::Face;

namespace {

// The recorder marks the record as it stands, which a command may be adding to.
sim::CommandRecorder marked_recorder(const sim::VirtualChain& chain)
{
    return chain.with_lock([](const sim::ChainModel& model) { return sim::CommandRecorder(model); });
}

const QString last_command_title = QStringLiteral("PRŮBĚH POSLEDNÍHO PŘÍKAZU");
const QString running_command_title = QStringLiteral("PRŮBĚH BĚŽÍCÍHO PŘÍKAZU");

}  // namespace

ChainWindow::ChainWindow(sim::VirtualChain& chain, QWidget* parent)
    : QWidget(parent), chain_(chain), recorder_(marked_recorder(chain))
{
    setObjectName(QStringLiteral("ChainWindow"));
    setWindowTitle(QStringLiteral("VIRTUÁLNÍ ŘETĚZEC"));
    setAttribute(Qt::WA_QuitOnClose, false);  // never keeps the program running on its own
    setFont(toolkit::arial(8.25));
    content_ = new QWidget;

    const panel::ChainControls controls = panel::make_chain_controls(*content_, *this);
    matrix_button_ = controls.matrix;
    digits_button_ = controls.digits;
    power_up_ = controls.power_up;
    module_count_ = controls.module_count;
    choosers_ = controls;

    modules_ = new panel::ModulesView;
    auto* legend = new QLabel(QStringLiteral("Registry šestnáctkově: 1–8 číslice 0–7, 9 dekódování, A jas, "
                                             "B počet číslic, C provoz, F test displeje."),
                              content_);
    legend->setWordWrap(true);

    const panel::WaveformStrip strip = panel::make_waveform_strip(last_command_title);
    strip_ = strip.widget;
    strip_title_ = strip.title;
    progress_ = strip.progress;
    waveform_ = strip.waveform;
    waveform_->setRecording(recorder_.last_command());  // nothing yet

    // The modules above, the strip below: the operator moves the line between them.
    splitter_ = new QSplitter(Qt::Vertical, content_);
    splitter_->addWidget(modules_);
    splitter_->addWidget(strip_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setChildrenCollapsible(false);

    status_ = new QLabel(content_);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(6, 6, 6, 6);  // a narrow window needs every pixel of width
    column->addLayout(controls.layout);
    column->addWidget(legend);
    column->addWidget(splitter_, 1);
    column->addWidget(status_);

    // Only a window too small for even that scrolls as a whole (see fitContent).
    scroll_area_ = new QScrollArea(this);
    scroll_area_->setFrameShape(QFrame::NoFrame);
    scroll_area_->setWidget(content_);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroll_area_);

    connect(matrix_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setFace(Face::matrix);
    });
    connect(digits_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setFace(Face::digits);
    });
    connect(controls.power_cycle, &QPushButton::clicked, this, [this] { powerCycle(QRandomGenerator::global()->generate()); });
    connect(strip.save, &QPushButton::clicked, this, &ChainWindow::askAndSaveWaveform);
    connect(controls.adapter, &QComboBox::activated, this, [this](int index) {
        const auto kind = static_cast<sim::AdapterKind>(choosers_.adapter->itemData(index).toInt());
        chain_.set_adapter(sim::adapter_of(kind));
        showWiring();
    });
    connect(controls.wires, &QComboBox::activated, this, [this](int index) {
        chain_.set_wires(static_cast<chip::WiringKind>(choosers_.wires->itemData(index).toInt()));
        showWiring();
    });
    connect(controls.dout, &QComboBox::activated, this, [this](int index) {
        const auto input = static_cast<chip::Input>(choosers_.dout->itemData(index).toInt());
        chain_.set_dout_wired(input);
        showWiring();
    });

    refresh();
    module_count_->setValue(modules_->modules());
}

ChainWindow::~ChainWindow()
{
    if (commands_)
        commands_->set_watch({});
}

void ChainWindow::setCommandRunner(panel::CommandRunner* commands)
{
    if (commands_)
        commands_->set_watch({});
    commands_ = commands;
    if (commands)
        commands->set_watch([this](bool began) { commandBoundary(began); });
}

// The cut between commands is made as they begin and end, on the runner's thread: by
// the time the window hears that one has ended, the next may be under way.
void ChainWindow::commandBoundary(bool began)
{
    chain_.with_lock([this, began](const sim::ChainModel& chain) {
        in_command_ = began;
        if (began)
            recorder_.mark(chain);
        else if (recorder_.end_command(chain))
            ++commands_cut_;
    });
}

void ChainWindow::setPortName(const QString& name)
{
    port_name_ = name;
    showTitle();
}

void ChainWindow::setHookupText(const QString& summary)
{
    hookup_text_ = summary;
    showTitle();
}

void ChainWindow::showTitle()
{
    QString title = QStringLiteral("VIRTUÁLNÍ ŘETĚZEC");
    if (!port_name_.isEmpty())
        title += QStringLiteral(" ") + port_name_;
    if (!hookup_text_.isEmpty())
        title += QStringLiteral(" — ") + hookup_text_;
    setWindowTitle(title);
}

void ChainWindow::setFace(Face face)
{
    const QSignalBlocker quiet_matrix(matrix_button_);
    const QSignalBlocker quiet_digits(digits_button_);
    (face == Face::matrix ? matrix_button_ : digits_button_)->setChecked(true);
    if (face == modules_->face())
        return;
    modules_->setFace(face);
    splitter_->updateGeometry();  // it would pass the news on only later
    shareHeight();
    emit faceChanged(face);
}

Face ChainWindow::face() const { return modules_->face(); }

QSize ChainWindow::sizeHint() const { return content_->sizeHint(); }

QSize ChainWindow::minimumSizeHint() const { return content_->minimumSizeHint(); }

panel::ChainWindowParts ChainWindow::parts() const
{
    return {*content_, *scroll_area_, *splitter_, *modules_, *strip_, *waveform_};
}

int ChainWindow::wantedHeight(int width) const { return panel::wanted_height(parts(), width); }

void ChainWindow::showEvent(QShowEvent*)
{
    // Sizes set while the window was hidden take effect now.
    fitContent();
    shareHeight();
}

void ChainWindow::resizeEvent(QResizeEvent*) { fitContent(); }

void ChainWindow::fitContent() { panel::fit_content(parts()); }

void ChainWindow::shareHeight() { panel::share_height(parts()); }

void ChainWindow::endOfCommand()
{
    if (commands_) {
        followCommand();
    } else {
        const std::optional<sim::Recording> ended =
            chain_.with_lock([this](const sim::ChainModel& chain) -> std::optional<sim::Recording> {
                if (recorder_.end_command(chain))
                    return recorder_.last_command();
                return std::nullopt;
            });
        if (ended)
            showRecording(*ended, false);
    }
    refresh();
}

// The running command so far, while it has driven the lines; once it has ended, the
// whole of it. Copied out under the chain's lock, drawn after it.
void ChainWindow::followCommand()
{
    std::optional<sim::Recording> shown;
    bool running = false;
    chain_.with_lock([&](const sim::ChainModel& chain) {
        if (in_command_ && chain.revision() != followed_revision_) {
            followed_revision_ = chain.revision();
            sim::Recording so_far = recorder_.since_mark(chain);
            if (!so_far.empty()) {
                shown = std::move(so_far);
                running = true;
            }
        }
        if (!in_command_ && commands_cut_ != commands_shown_) {
            commands_shown_ = commands_cut_;
            shown = recorder_.last_command();
        }
    });
    if (shown)
        showRecording(*shown, running);
}

void ChainWindow::showRecording(const sim::Recording& recording, bool running)
{
    following_ = running;
    strip_title_->setText(running ? running_command_title : last_command_title);
    waveform_->setRecording(recording);
}

void ChainWindow::showProgress()
{
    const QString text = progressText();
    if (progress_->text() != text)
        progress_->setText(text);
    progress_->setVisible(!text.isEmpty());
}

QString ChainWindow::progressText() const { return commands_ ? panel::progress_shown(commands_->progress()) : QString(); }

// The choosers and the strip show what the chain has now, whoever set it.
void ChainWindow::showWiring()
{
    const auto [adapter, wires, wired] = chain_.with_lock([](const sim::ChainModel& chain) {
        return std::tuple(chain.adapter(), chain.wires(), chain.dout_wired());
    });
    panel::show_wiring(choosers_, {adapter, wires, wired});
    if (waveform_->doutWired() != wired) {
        waveform_->setDoutWired(wired);
        splitter_->updateGeometry();
        shareHeight();
    }
}

void ChainWindow::refresh()
{
    // Only while no command runs: the runner's thread stamps its calls with times read
    // before it takes the chain's lock, and the record's times never go backwards.
    if (counter_ && (!commands_ || commands_->idle())) {
        chain_.settle(timing::now_ns(*counter_));
    }
    if (commands_)
        followCommand();
    showProgress();
    showWiring();

    const int had = modules_->modules();
    const bool changed = chain_.with_lock([this](const sim::ChainModel& chain) {
        if (chain.revision() == seen_revision_)
            return false;
        seen_revision_ = chain.revision();
        modules_->chainChanged(chain.chips());
        return true;
    });
    if (!changed)
        return;
    if (modules_->modules() == had)
        return;
    splitter_->updateGeometry();  // it would pass the news on only later
    // Rewired since the last look, here or by whoever else shares the chain.
    if (had != 0) {
        module_count_->setValue(modules_->modules());
        emit lengthChanged(modules_->modules());
    }
}

const sim::Recording& ChainWindow::lastCommand() const { return waveform_->recording(); }

std::string ChainWindow::waveformVcd() const
{
    const chip::Input wired = chain_.dout_wired();
    const auto& command = lastCommand();
    return sim::vcd_text(command.events, command.initial, command.origin_ns(), wired);
}

bool ChainWindow::saveWaveform(const QString& path)
{
    if (lastCommand().empty()) {
        status_->setText(QStringLiteral("Není co uložit: zatím nebyl odeslán žádný příkaz."));
        return false;
    }
    const std::string text = waveformVcd();
    if (const auto failed = panel::write_whole_file(path, text)) {
        status_->setText(QStringLiteral("PRŮBĚH NELZE ULOŽIT: %1").arg(*failed));
        return false;
    }
    status_->setText(QStringLiteral("Průběh uložen: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ChainWindow::askAndSaveWaveform()
{
    const QString path = panel::ask_waveform_path(*this);
    if (!path.isEmpty())
        saveWaveform(path);
}

void ChainWindow::powerCycle(std::uint32_t seed)
{
    emit powerCycleAsked();
    const bool clone = power_up_->currentIndex() == 1;
    const int modules = module_count_->value();
    const int had = modules_->modules();
    const auto rewire = [chain = &chain_, modules, seed, clone] {
        chain->rewire(modules, clone ? sim::PowerUp::clone : sim::PowerUp::datasheet, seed);
    };
    if (!commands_) {
        rewire();
        // The next command starts afresh, at rest.
        chain_.with_lock([this](const sim::ChainModel& chain) { recorder_.mark(chain); });
        poweredUp(clone, had);
        return;
    }
    // As a command of its own: the chain never changes length under a running one.
    commands_->run([rewire](chain::Link&) { rewire(); },
                   [window = QPointer<ChainWindow>(this), clone, had](panel::Outcome) {
                       if (window)
                           window->poweredUp(clone, had);
                   });
}

// With the runner, the power cycle was a command of its own, marked as such.
void ChainWindow::poweredUp(bool clone, int had_modules)
{
    refresh();
    const QString how = clone ? QStringLiteral("moduly jako klony.") : QStringLiteral("moduly podle katalogového listu.");
    if (modules_->modules() != had_modules)
        status_->setText(QStringLiteral("Řetězec přepojen na %1; napájení zapnuto znovu, %2")
                             .arg(QString::fromStdString(chain::modules_text(modules_->modules())), how));
    else
        status_->setText(QStringLiteral("Napájení zapnuto znovu, ") + how);
}

QString ChainWindow::statusText() const { return status_->text(); }
