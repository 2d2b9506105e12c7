#include "panel/find_timing_action.h"

#include "chain/find_timing_text.h"
#include "panel/form_commands.h"
#include "panel/hookup_in_force.h"
#include "panel/menu_parts.h"
#include "panel/panel_context.h"
#include "panel/port_controls.h"
#include "panel/remembered_settings.h"
#include "panel/status_line.h"
#include "panel/terminal.h"
#include "port/port.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace panel {
namespace {

// The self-test's runs at every step: enough that a timing passing by luck shows.
constexpr int runs_a_step = 3;

}  // namespace

FindTimingDialog::FindTimingDialog(const PanelContext& context) : QDialog(&context.window), context_(context)
{
    setObjectName(QStringLiteral("findTimingDialog"));
    setWindowTitle(QStringLiteral("NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ"));
    auto* about = new QLabel(
        QStringLiteral("Spustí TEST ZAPOJENÍ třikrát na každém kratším časování, dokud jeden neselže, a nabídne o krok "
                       "pomalejší časování, než je nejkratší, které pokaždé prošlo. LOAD zůstává v 0: žádný registr "
                       "ani LED se nezmění."),
        this);
    about->setWordWrap(true);

    start_ = new QPushButton(QStringLiteral("SPUSTIT"), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDefault(true);
    stop_ = new QPushButton(QStringLiteral("ZASTAVIT"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    auto* controls = new QHBoxLayout;
    controls->addWidget(start_);
    controls->addWidget(stop_);
    controls->addStretch(1);

    result_ = new QTextBrowser(this);
    result_->setObjectName(QStringLiteral("result"));
    result_->setMinimumSize(520, 260);
    result_->setPlaceholderText(QStringLiteral("Zde se objeví, která časování prošla."));
    kept_ = new QLabel(this);
    kept_->setObjectName(QStringLiteral("kept"));

    keep_ = new QPushButton(QStringLiteral("PONECHAT PRO TENTO PORT"), this);
    keep_->setObjectName(QStringLiteral("keep"));
    auto* close = new QPushButton(QStringLiteral("ZAVŘÍT"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(keep_);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(controls);
    layout->addWidget(result_, 1);
    layout->addWidget(kept_);
    layout->addLayout(bottom);

    connect(start_, &QPushButton::clicked, this, &FindTimingDialog::start);
    connect(stop_, &QPushButton::clicked, this, &FindTimingDialog::stop);
    connect(keep_, &QPushButton::clicked, this, &FindTimingDialog::keep);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // A search dropped before it began never hands back its outcome.
    connect(&context_.commands, &CommandRunner::busyChanged, this, [this](bool busy) {
        if (!busy && running_)
            ended(std::make_shared<chain::FoundTiming>(), chain::Outcome::stopped);
    });
    setRunning(false);
}

void FindTimingDialog::setRunning(bool running)
{
    running_ = running;
    start_->setEnabled(!running);
    stop_->setEnabled(running);
    keep_->setEnabled(!running && found_ && found_->offered && context_.port.is_open());
}

void FindTimingDialog::start()
{
    if (running_)
        return;
    chain::SelfTestSettings settings;
    settings.expected_modules = static_cast<int>(std::min<std::uint64_t>(context_.form_commands.numbers().passes, INT_MAX));
    settings.max_modules = std::max(settings.max_modules, settings.expected_modules);
    auto found = std::make_shared<chain::FoundTiming>();
    result_->setPlainText(QStringLiteral("Hledání běží…"));
    kept_->clear();
    found_.reset();
    setRunning(true);

    QPointer<FindTimingDialog> self(this);
    context_.form_commands.forget_hand_entry();  // the test's bits push the typed bytes out of the chain
    const bool started = context_.run(
        [settings, found](chain::Link& link) {
            chain::SelfTestSettings on_input = settings;
            on_input.input = link.wiring().dout;
            *found = chain::find_fastest_timing(link.port(), link.clock(), link.hookup(), on_input, runs_a_step,
                                                link.progress());
        },
        [self, found](chain::Outcome outcome) {
            if (self)
                self->ended(found, outcome);
        });
    if (!started) {
        setRunning(false);
        result_->setPlainText(QStringLiteral("Port není otevřen: otevřete ho tlačítkem OTEVŘÍT COM."));
    }
}

void FindTimingDialog::stop()
{
    if (running_)
        context_.commands.stop();
}

void FindTimingDialog::ended(std::shared_ptr<chain::FoundTiming> found, chain::Outcome outcome)
{
    found_ = std::move(found);
    if (outcome != chain::Outcome::done && found_->outcome == chain::Outcome::done)
        found_->outcome = outcome;
    result_->setPlainText(QString::fromStdString(chain::found_timing_text(*found_)));
    setRunning(false);
    emit searchEnded();
}

// Kept beside the port's wiring and levels, where the panel and the command line read
// it, and in force for the next command at once.
void FindTimingDialog::keep()
{
    if (!found_ || !found_->offered || !context_.port.is_open())
        return;
    const std::string name = remembered_port_name(context_.port_controls.opened_setting());
    const chip::PulseTiming timing = *found_->offered;
    chip::Hookup hookup = context_.hookup.remembered();
    hookup.timing = timing;
    if (const auto failed = context_.hookup.apply(hookup)) {
        kept_->setText(QStringLiteral("ČASOVÁNÍ NEULOŽENO: %1").arg(QString::fromStdString(*failed)));
        return;
    }
    kept_->setText(QStringLiteral("%1: ČASOVÁNÍ %2 uloženo.")
                       .arg(QString::fromStdString(name), QString::fromStdString(chain::timing_label(timing))));
}

}  // namespace panel

void attach_find_timing_action(Terminal& terminal)
{
    add_dialog_item<panel::FindTimingDialog>(terminal, QStringLiteral("NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ…"),
                                             QStringLiteral("findTimingAction"));
}
