#include "panel/self_test_dialog.h"

#include "chain/self_test_text.h"
#include "panel/form_commands.h"
#include "panel/hookup_in_force.h"
#include "panel/hookup_text.h"
#include "panel/menu_parts.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace panel {
namespace {

constexpr int poll_ms = 100;

QString from_utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString finding_html(const chain::Finding& finding)
{
    const char* colour = "#1b7f2a";
    QString mark = QStringLiteral("V POŘÁDKU");
    if (finding.severity == chain::Severity::note) {
        colour = "#1f5fa8";
        mark = QStringLiteral("POZNÁMKA");
    } else if (finding.severity == chain::Severity::problem) {
        colour = "#b3261e";
        mark = QStringLiteral("PROBLÉM");
    }
    QString html = QStringLiteral("<p style=\"margin:0 0 6px 0\"><span style=\"color:%1; font-weight:bold\">%2</span> %3")
                       .arg(QLatin1String(colour), mark, from_utf8(finding.text).toHtmlEscaped());
    if (!finding.check.empty())
        html += QStringLiteral("<br/><span style=\"color:#444\">→ %1</span>").arg(from_utf8(finding.check).toHtmlEscaped());
    return html + QStringLiteral("</p>");
}

void end_dropped_tests(QObject& owner, CommandRunner& commands, std::function<bool()> waiting,
                       std::function<void(chain::Outcome)> ended)
{
    // How the commands of this busy spell ended, forgotten when it is over.
    auto failed = std::make_shared<bool>(false);
    QObject::connect(&commands, &CommandRunner::finished, &owner, [failed](chain::Outcome outcome) {
        *failed = *failed || outcome == chain::Outcome::port_failed;
    });
    QObject::connect(&commands, &CommandRunner::busyChanged, &owner,
                     [failed, waiting = std::move(waiting), ended = std::move(ended)](bool busy) {
                         if (busy)
                             return;
                         const bool port_failed = std::exchange(*failed, false);
                         if (waiting())
                             ended(port_failed ? chain::Outcome::port_failed : chain::Outcome::stopped);
                     });
}

SelfTestDialog::SelfTestDialog(const PanelContext& context) : QDialog(&context.window), context_(context)
{
    setObjectName(QStringLiteral("selfTestDialog"));
    setWindowTitle(QStringLiteral("TEST ZAPOJENÍ"));

    auto* about = new QLabel(
        QStringLiteral("Test pošle řetězem známou posloupnost bitů a čte ji zpět na vstupu portu, na který je připojen "
                       "DOUT posledního modulu. LOAD zůstává celou dobu v 0: žádný registr ani LED se nezmění."),
        this);
    about->setWordWrap(true);

    input_ = new QComboBox(this);
    input_->setObjectName(QStringLiteral("input"));
    for (chip::Input input : {chip::Input::cts, chip::Input::dsr, chip::Input::dcd, chip::Input::ri}) {
        const auto name = chip::input_name(input);
        input_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                        static_cast<int>(input));
    }
    max_modules_ = new QSpinBox(this);
    max_modules_->setObjectName(QStringLiteral("maxModules"));
    max_modules_->setRange(1, chain::max_test_modules);
    max_modules_->setValue(chain::SelfTestSettings{}.max_modules);
    max_modules_->setSuffix(QStringLiteral(" modulů"));

    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("DOUT posledního modulu je na vstupu:"), input_);
    settings->addRow(QStringLiteral("Hledat řetěz nejvýše do délky:"), max_modules_);

    start_ = new QPushButton(QStringLiteral("SPUSTIT TEST"), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDefault(true);
    stop_ = new QPushButton(QStringLiteral("ZASTAVIT"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    auto* controls = new QHBoxLayout;
    controls->addWidget(start_);
    controls->addWidget(stop_);
    controls->addWidget(progress_, 1);

    findings_ = new QTextBrowser(this);
    findings_->setObjectName(QStringLiteral("findings"));
    findings_->setMinimumSize(560, 300);
    findings_->setPlaceholderText(QStringLiteral("Zde se objeví, co test zjistil."));

    take_count_ = new QPushButton(QStringLiteral("PŘEVZÍT POČET DO POČET IO"), this);
    take_count_->setObjectName(QStringLiteral("takeCount"));
    apply_found_ = new QPushButton(this);
    apply_found_->setObjectName(QStringLiteral("applyFound"));
    apply_found_->hide();
    auto* close = new QPushButton(QStringLiteral("ZAVŘÍT"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(take_count_);
    bottom->addWidget(apply_found_);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(settings);
    layout->addLayout(controls);
    layout->addWidget(findings_, 1);
    layout->addLayout(bottom);

    poll_ = new QTimer(this);
    poll_->setInterval(poll_ms);
    connect(poll_, &QTimer::timeout, this, &SelfTestDialog::showProgress);
    connect(start_, &QPushButton::clicked, this, &SelfTestDialog::start);
    connect(stop_, &QPushButton::clicked, this, &SelfTestDialog::stop);
    connect(take_count_, &QPushButton::clicked, this, &SelfTestDialog::takeCount);
    connect(apply_found_, &QPushButton::clicked, this, &SelfTestDialog::applyFound);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    end_dropped_tests(*this, context_.commands, [this] { return running_; },
                      [this](chain::Outcome outcome) { ended(std::make_shared<chain::SelfTestReport>(), outcome); });
    // The input the settings in force name, whenever they change; the operator may still
    // pick another for one test.
    connect(&context_.hookup, &panel::HookupInForce::changed, this, &SelfTestDialog::followHookup);
    followHookup();
    setRunning(false);
}

void SelfTestDialog::followHookup()
{
    const chip::Hookup hookup = context_.hookup.in_force().value_or(context_.hookup.remembered());
    const int index = input_->findData(static_cast<int>(hookup.wiring.dout));
    if (index >= 0)
        input_->setCurrentIndex(index);
}

void SelfTestDialog::setRunning(bool running)
{
    running_ = running;
    start_->setEnabled(!running);
    stop_->setEnabled(running);
    input_->setEnabled(!running);
    max_modules_->setEnabled(!running);
    take_count_->setEnabled(!running && shown_ && outcome_ == chain::Outcome::done &&
                            shown_->echo == chain::Echo::found);
    if (running)
        poll_->start();
    else
        poll_->stop();
}

chip::Input SelfTestDialog::input() const { return static_cast<chip::Input>(input_->currentData().toInt()); }

void SelfTestDialog::start()
{
    if (running_)
        return;
    chain::SelfTestSettings settings;
    settings.input = input();
    settings.max_modules = max_modules_->value();
    settings.expected_modules = static_cast<int>(std::min<std::uint64_t>(context_.form_commands.numbers().passes, INT_MAX));

    auto report = std::make_shared<chain::SelfTestReport>();
    watch_ = std::make_shared<chain::Progress>();
    progress_->setRange(0, 1);
    progress_->setValue(0);
    findings_->setHtml(QStringLiteral("<p>Test běží…</p>"));
    setRunning(true);

    // The command may run on another thread: it sees only what it captured, and the
    // report comes back to the dialog through `done`, on the dialog's thread.
    QPointer<SelfTestDialog> self(this);
    context_.form_commands.forget_hand_entry();  // the test's bits push the typed bytes out of the chain
    const bool started = context_.run(
        [settings, report, watch = watch_](chain::Link& link) { chain::self_test(link, settings, *report, watch.get()); },
        [self, report](chain::Outcome outcome) {
            if (self)
                self->ended(report, outcome);
        });
    if (!started) {  // no port open: nothing was queued, and the report says what to do
        report->settings = settings;
        ended(report, chain::Outcome::done);
    }
}

void SelfTestDialog::stop()
{
    if (!running_)
        return;
    if (watch_)
        watch_->request_stop();
    context_.commands.stop();
}

void SelfTestDialog::ended(std::shared_ptr<chain::SelfTestReport> report, chain::Outcome outcome)
{
    shown_ = std::move(report);
    outcome_ = outcome;
    showProgress();
    if (outcome == chain::Outcome::done)  // it ends as soon as it knows, often before the plan
        progress_->setValue(progress_->maximum());
    setRunning(false);
    showReport();
    emit testEnded(outcome);
}

void SelfTestDialog::showProgress()
{
    if (!watch_)
        return;
    const auto planned = static_cast<int>(std::min<std::uint64_t>(watch_->planned(), INT_MAX));
    const auto done = static_cast<int>(std::min<std::uint64_t>(watch_->done(), INT_MAX));
    progress_->setRange(0, std::max(planned, 1));
    progress_->setValue(std::min(done, std::max(planned, 1)));
}

void SelfTestDialog::showReport()
{
    if (!shown_ || !outcome_)
        return;
    QString html;
    for (const auto& finding : chain::self_test_findings(*shown_, *outcome_))
        html += finding_html(finding);
    const auto figures = chain::self_test_figures(*shown_);
    if (!figures.empty()) {
        html += QStringLiteral("<p style=\"margin:10px 0 2px 0\"><b>Adaptér</b></p><p style=\"margin:0\">");
        for (const auto& line : figures)
            html += from_utf8(line).toHtmlEscaped() + QStringLiteral("<br/>");
        html += QStringLiteral("</p>");
    }
    findings_->setHtml(html);
    const bool found = shown_->works_with.has_value();
    if (found)
        apply_found_->setText(QStringLiteral("POUŽÍT NASTAVENÍ, KTERÉ FUNGUJE: %1").arg(hookup_summary(*shown_->works_with)));
    apply_found_->setVisible(found);
}

void SelfTestDialog::applyFound()
{
    if (!shown_ || !shown_->works_with)
        return;
    if (const auto failed = context_.hookup.apply(*shown_->works_with)) {
        context_.status.tell(QStringLiteral("NASTAVENÍ NEULOŽENO: %1").arg(QString::fromStdString(*failed)));
        return;
    }
    apply_found_->hide();
}

void SelfTestDialog::takeCount()
{
    if (!shown_ || shown_->echo != chain::Echo::found)
        return;
    context_.form_commands.set_module_count(static_cast<std::uint64_t>(shown_->modules));
}

}  // namespace panel

void attach_self_test_dialog(Terminal& terminal)
{
    add_dialog_item<panel::SelfTestDialog>(terminal, QStringLiteral("TEST ZAPOJENÍ…"), QStringLiteral("selfTestAction"));
}

panel::SelfTestDialog* attached_self_test_dialog(const Terminal& terminal)
{
    return attached_part<panel::SelfTestDialog>(terminal);
}
