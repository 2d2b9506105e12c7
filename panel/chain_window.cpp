#include "panel/chain_window.h"

#include "panel/command_runner.h"
#include "panel/modules_view.h"
#include "panel/toolkit.h"
#include "panel/waveform_view.h"
#include "panel/whole_file.h"
#include "sim/adapter.h"
#include "sim/vcd.h"
#include "timing/counter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

using panel::Face;

namespace {

// Lays its items out as a text wraps its words: as many a row as the width takes, so
// that a narrow window keeps every control in view.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(int spacing)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(spacing);
    }
    ~FlowLayout() override
    {
        while (QLayoutItem* item = FlowLayout::takeAt(0))
            delete item;
    }
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // All in one row.
    QSize sizeHint() const override
    {
        QSize row;
        for (QLayoutItem* item : items_) {
            const QSize size = item->sizeHint();
            row.rwidth() += size.width() + (row.width() > 0 ? spacing() : 0);
            row.setHeight(std::max(row.height(), size.height()));
        }
        return row;
    }
    // One item a row.
    QSize minimumSize() const override
    {
        QSize least;
        for (QLayoutItem* item : items_)
            least = least.expandedTo(item->minimumSize());
        return least;
    }

private:
    // Rows top down, each item centred in its row's height; the height they take.
    int arrange(const QRect& rect, bool place) const
    {
        int top = rect.top();
        qsizetype first = 0;
        while (first < items_.size()) {
            int width = 0;
            int height = 0;
            qsizetype end = first;
            for (; end < items_.size(); ++end) {
                const QSize size = items_[end]->sizeHint();
                const int wider = width + (end > first ? spacing() : 0) + size.width();
                if (end > first && wider > rect.width())
                    break;
                width = wider;
                height = std::max(height, size.height());
            }
            if (place) {
                int left = rect.left();
                for (qsizetype i = first; i < end; ++i) {
                    const QSize size = items_[i]->sizeHint();
                    items_[i]->setGeometry(QRect(left, top + (height - size.height()) / 2,
                                                 std::min(size.width(), rect.width()), size.height()));
                    left += size.width() + spacing();
                }
            }
            top += height + spacing();
            first = end;
        }
        return std::max(0, top - spacing() - rect.top());
    }

    QList<QLayoutItem*> items_;
};

// Widgets that stay together in a row: a label and what it names.
QWidget* group(QWidget* parent, std::initializer_list<QWidget*> members)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* member : members) {
        member->setParent(holder);
        row->addWidget(member);
    }
    return holder;
}

// "1 modul", "3 moduly", "16 modulů" (after "na" as well).
QString modules_text(int n)
{
    if (n == 1)
        return QStringLiteral("1 modul");
    return QStringLiteral("%1 %2").arg(n).arg(n >= 2 && n <= 4 ? QStringLiteral("moduly") : QStringLiteral("modulů"));
}

// The recorder marks the record as it stands, which a command may be adding to.
sim::CommandRecorder marked_recorder(const sim::VirtualChain& chain)
{
    const std::lock_guard hold(chain.mutex());
    return sim::CommandRecorder(chain);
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

    auto* top = new FlowLayout(8);
    matrix_button_ = new QRadioButton(QStringLiteral("&MATICE 8 × 8"));
    digits_button_ = new QRadioButton(QStringLiteral("&SEDMISEGMENTOVÉ ČÍSLICE"));
    matrix_button_->setChecked(true);
    auto* faces = new QButtonGroup(this);
    faces->addButton(matrix_button_);
    faces->addButton(digits_button_);
    top->addWidget(group(content_, {new QLabel(QStringLiteral("ZOBRAZENÍ:")), matrix_button_}));
    top->addWidget(group(content_, {digits_button_}));
    power_up_ = new QComboBox;
    power_up_->setObjectName(QStringLiteral("powerUp"));
    power_up_->addItem(QStringLiteral("JAKO V KATALOGU"));
    power_up_->addItem(QStringLiteral("JAKO KLON"));
    power_up_->setToolTip(QStringLiteral(
        "Klony po zapnutí mívají v registrech číslic náhodné hodnoty a některé svítí v testu displeje."));
    auto* power_up_label = new QLabel(QStringLiteral("PO &ZAPNUTÍ NAPÁJENÍ:"));
    power_up_label->setBuddy(power_up_);
    top->addWidget(group(content_, {power_up_label, power_up_}));
    module_count_ = new QSpinBox;
    module_count_->setObjectName(QStringLiteral("moduleCount"));
    module_count_->setRange(1, sim::VirtualChain::max_modules);
    module_count_->setToolTip(QStringLiteral("Kolik modulů řetězec má (1–%1); platí od zapnutí napájení znovu.")
                                  .arg(sim::VirtualChain::max_modules));
    auto* count_label = new QLabel(QStringLiteral("&POČET MODULŮ:"));
    count_label->setBuddy(module_count_);
    auto* power = new QPushButton(QStringLiteral("ZAPNOUT &NAPÁJENÍ ZNOVU"));
    power->setObjectName(QStringLiteral("powerCycle"));
    top->addWidget(group(content_, {count_label, module_count_, power}));

    adapter_ = new QComboBox;
    adapter_->setObjectName(QStringLiteral("adapter"));
    for (sim::AdapterKind kind : sim::adapter_kinds) {
        const std::string_view label = sim::adapter_label(kind);
        adapter_->addItem(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), static_cast<int>(kind));
    }
    adapter_->setToolTip(QStringLiteral("Jak se chová sériový adaptér mezi portem a řetězcem; platí od příští změny linky."));
    auto* adapter_label = new QLabel(QStringLiteral("&ADAPTÉR:"));
    adapter_label->setBuddy(adapter_);
    top->addWidget(group(content_, {adapter_label, adapter_}));
    dout_ = new QComboBox;
    dout_->setObjectName(QStringLiteral("doutWired"));
    dout_->addItem(QStringLiteral("NEZAPOJEN"), static_cast<int>(chip::Input::none));
    for (chip::Input input : {chip::Input::cts, chip::Input::dsr, chip::Input::dcd, chip::Input::ri}) {
        const std::string_view name = chip::input_name(input);
        dout_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), static_cast<int>(input));
    }
    dout_->setToolTip(QStringLiteral("Vstup portu, na který je zapojen DOUT posledního modulu: z něj čte test zapojení; "
                                     "v průběhu je DOUT čtvrtou stopou."));
    auto* dout_label = new QLabel(QStringLiteral("&DOUT ZAPOJEN NA:"));
    dout_label->setBuddy(dout_);
    top->addWidget(group(content_, {dout_label, dout_}));

    modules_ = new panel::ModulesView(chain_);
    auto* legend = new QLabel(QStringLiteral("Registry šestnáctkově: 1–8 číslice 0–7, 9 dekódování, A jas, "
                                             "B počet číslic, C provoz, F test displeje."),
                              content_);
    legend->setWordWrap(true);

    auto* strip_bar = new FlowLayout(8);
    auto* zoom_out = new QPushButton(QStringLiteral("−"));
    auto* zoom_in = new QPushButton(QStringLiteral("+"));
    auto* zoom_fit = new QPushButton(QStringLiteral("CELÝ PRŮBĚH"));
    auto* save = new QPushButton(QStringLiteral("&ULOŽIT PRŮBĚH…"));
    zoom_out->setObjectName(QStringLiteral("zoomOut"));
    zoom_in->setObjectName(QStringLiteral("zoomIn"));
    zoom_fit->setObjectName(QStringLiteral("zoomFit"));
    save->setObjectName(QStringLiteral("saveWaveform"));
    zoom_out->setToolTip(QStringLiteral("Oddálit (Ctrl + kolečko myši)"));
    zoom_in->setToolTip(QStringLiteral("Přiblížit (Ctrl + kolečko myši)"));
    save->setToolTip(QStringLiteral("Uloží průběh jako soubor VCD pro GTKWave, PulseView nebo sigrok-cli."));
    for (QPushButton* button : {zoom_out, zoom_in})
        button->setFixedWidth(32);

    strip_ = new QWidget;
    strip_title_ = new QLabel(last_command_title);
    strip_title_->setObjectName(QStringLiteral("stripTitle"));
    progress_ = new QLabel;
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextFormat(Qt::PlainText);
    progress_->hide();
    strip_bar->addWidget(group(strip_, {strip_title_, progress_}));
    strip_bar->addWidget(group(strip_, {zoom_out, zoom_in, zoom_fit}));
    strip_bar->addWidget(group(strip_, {save}));
    scroll_bar_ = new QScrollBar(Qt::Horizontal, strip_);
    waveform_ = new panel::WaveformView(*scroll_bar_, strip_);
    waveform_->setRecording(recorder_.last_command());  // nothing yet
    auto* strip_column = new QVBoxLayout(strip_);
    strip_column->setContentsMargins(0, 0, 0, 0);
    strip_column->addLayout(strip_bar);
    strip_column->addWidget(waveform_, 1);
    strip_column->addWidget(scroll_bar_);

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
    column->addLayout(top);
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
    connect(power, &QPushButton::clicked, this, [this] { powerCycle(QRandomGenerator::global()->generate()); });
    connect(zoom_in, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomIn);
    connect(zoom_out, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomOut);
    connect(zoom_fit, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomToFit);
    connect(save, &QPushButton::clicked, this, &ChainWindow::askAndSaveWaveform);
    connect(adapter_, &QComboBox::activated, this, [this](int index) {
        const auto kind = static_cast<sim::AdapterKind>(adapter_->itemData(index).toInt());
        {
            const std::lock_guard hold(chain_.mutex());
            chain_.set_adapter(sim::adapter_of(kind));
        }
        showWiring();
    });
    connect(dout_, &QComboBox::activated, this, [this](int index) {
        const auto input = static_cast<chip::Input>(dout_->itemData(index).toInt());
        {
            const std::lock_guard hold(chain_.mutex());
            chain_.set_dout_wired(input);
        }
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
    const std::lock_guard hold(chain_.mutex());
    in_command_ = began;
    if (began)
        recorder_.mark();
    else if (recorder_.end_command())
        ++commands_cut_;
}

void ChainWindow::setPortName(const QString& name) { setWindowTitle(QStringLiteral("VIRTUÁLNÍ ŘETĚZEC ") + name); }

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

// The layout's height at that width, rows of controls wrapped, with the modules in
// as many rows as they then take.
int ChainWindow::wantedHeight(int width) const
{
    const QLayout& column = *content_->layout();
    const QMargins margins = column.contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const auto height_at = [](const QWidget& widget, int at) {
        return widget.hasHeightForWidth() ? widget.heightForWidth(at) : widget.sizeHint().height();
    };
    return column.heightForWidth(width) - modules_->sizeHint().height() + modules_->wantedHeight(inner) -
           strip_->sizeHint().height() + height_at(*strip_, inner);
}

void ChainWindow::showEvent(QShowEvent*)
{
    // Sizes set while the window was hidden take effect now.
    fitContent();
    shareHeight();
}

void ChainWindow::resizeEvent(QResizeEvent*) { fitContent(); }

// The content fills the window, and is never smaller than the least it needs at the
// window's width: a scroll area that sized it by itself would ask for the comfortable
// height instead, and scroll the whole window where only the modules need to.
void ChainWindow::fitContent()
{
    const QSize room = scroll_area_->maximumViewportSize();
    const QLayout& column = *content_->layout();
    const int least_width = column.totalMinimumSize().width();
    int width = std::max(room.width(), least_width);
    int height = std::max(room.height(), column.totalMinimumHeightForWidth(width));
    if (height > room.height()) {  // the scroll bar takes some of the width
        width = std::max(room.width() - scroll_area_->verticalScrollBar()->sizeHint().width(), least_width);
        height = std::max(room.height(), column.totalMinimumHeightForWidth(width));
    }
    content_->resize(width, height);
}

// The strip keeps the height it asks for, as long as the modules keep theirs at the
// least; what is left goes to the modules.
void ChainWindow::shareHeight()
{
    content_->layout()->activate();
    const int whole = splitter_->height() - splitter_->handleWidth();
    const int modules_least = modules_->minimumSizeHint().height();
    // The strip's bar of buttons may wrap to more rows than its size hint allows for.
    const int wrapped = strip_->hasHeightForWidth() ? strip_->heightForWidth(splitter_->width()) : 0;
    const int wanted = std::max(strip_->sizeHint().height(), wrapped);
    const int least = wanted - waveform_->sizeHint().height() + waveform_->minimumSizeHint().height();
    const int strip = std::max(least, std::min(wanted, whole - modules_least));
    splitter_->setSizes({std::max(0, whole - strip), strip});
}

void ChainWindow::endOfCommand()
{
    if (commands_) {
        followCommand();
    } else {
        std::optional<sim::Recording> ended;
        {
            const std::lock_guard hold(chain_.mutex());
            if (recorder_.end_command())
                ended = recorder_.last_command();
        }
        if (ended)
            showRecording(*ended, false);
    }
    refresh();
}

// The running command so far, while it has driven the lines; once it has ended, the
// whole of it. Copied out under the mutex, drawn after it.
void ChainWindow::followCommand()
{
    std::optional<sim::Recording> shown;
    bool running = false;
    {
        const std::lock_guard hold(chain_.mutex());
        if (in_command_ && chain_.revision() != followed_revision_) {
            followed_revision_ = chain_.revision();
            sim::Recording so_far = recorder_.since_mark();
            if (!so_far.empty()) {
                shown = std::move(so_far);
                running = true;
            }
        }
        if (!in_command_ && commands_cut_ != commands_shown_) {
            commands_shown_ = commands_cut_;
            shown = recorder_.last_command();
        }
    }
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
    sim::Adapter adapter;
    chip::Input wired = chip::Input::none;
    {
        const std::lock_guard hold(chain_.mutex());
        adapter = chain_.adapter();
        wired = chain_.dout_wired();
    }
    int kind_index = -1;  // an adapter none of the choices describes
    for (int i = 0; i < adapter_->count(); ++i)
        if (sim::adapter_of(static_cast<sim::AdapterKind>(adapter_->itemData(i).toInt())) == adapter)
            kind_index = i;
    if (adapter_->currentIndex() != kind_index)
        adapter_->setCurrentIndex(kind_index);
    const int wired_index = dout_->findData(static_cast<int>(wired));
    if (dout_->currentIndex() != wired_index)
        dout_->setCurrentIndex(wired_index);
    if (waveform_->doutWired() != wired) {
        waveform_->setDoutWired(wired);
        splitter_->updateGeometry();
        shareHeight();
    }
}

void ChainWindow::refresh()
{
    // Only while no command runs: the runner's thread stamps its calls with times read
    // before it takes the mutex, and the record's times never go backwards.
    if (counter_ && (!commands_ || commands_->idle())) {
        const std::uint64_t now = timing::now_ns(*counter_);
        const std::lock_guard hold(chain_.mutex());
        chain_.settle(now);
    }
    if (commands_)
        followCommand();
    showProgress();
    showWiring();

    const int had = modules_->modules();
    {
        const std::lock_guard hold(chain_.mutex());
        if (chain_.revision() == seen_revision_)
            return;
        seen_revision_ = chain_.revision();
        modules_->chainChanged();
    }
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
    chip::Input wired = chip::Input::none;
    {
        const std::lock_guard hold(chain_.mutex());
        wired = chain_.dout_wired();
    }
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
    const int modules = module_count_->value();
    const int had = modules_->modules();
    const auto rewire = [chain = &chain_, modules, seed, clone] {
        const std::lock_guard hold(chain->mutex());
        chain->rewire(modules, clone ? sim::PowerUp::clone : sim::PowerUp::datasheet, seed);
    };
    if (!commands_) {
        rewire();
        {
            const std::lock_guard hold(chain_.mutex());
            recorder_.mark();  // the next command starts afresh, at rest
        }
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
                             .arg(modules_text(modules_->modules()), how));
    else
        status_->setText(QStringLiteral("Napájení zapnuto znovu, ") + how);
}

QString ChainWindow::statusText() const { return status_->text(); }
