#include "panel/connection_guide.h"

#include "chain/commands.h"
#include "chip/registers.h"
#include "panel/dialog_parts.h"
#include "panel/form_commands.h"
#include "panel/hookup_editor.h"
#include "panel/hookup_in_force.h"
#include "panel/hookup_text.h"
#include "panel/menu_parts.h"
#include "panel/panel_context.h"
#include "panel/self_test_dialog.h"
#include "panel/status_line.h"
#include "panel/terminal.h"
#include "panel/wiring_drawing.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace panel {
namespace {

QGroupBox* step(QWidget* parent, const QString& title, QLayout* content)
{
    auto* box = new QGroupBox(title, parent);
    box->setLayout(content);
    return box;
}

}  // namespace

ConnectionGuide::ConnectionGuide(const PanelContext& context) : QDialog(&context.window), context_(context)
{
    setObjectName(QStringLiteral("connectionGuide"));
    setWindowTitle(QStringLiteral("PŘIPOJENÍ ADAPTÉRU"));

    editor_ = new HookupEditor(this);
    editor_->show_timing(false);
    drawing_ = new WiringDrawing(this);
    auto* wiring = new QHBoxLayout;
    wiring->addWidget(editor_);
    wiring->addWidget(drawing_, 1);

    test_ = named<QPushButton>(this, "runTest", QStringLiteral("SPUSTIT TEST ZAPOJENÍ"));
    test_->setDefault(true);
    findings_ = new QTextBrowser(this);
    findings_->setObjectName(QStringLiteral("findings"));
    findings_->setMinimumHeight(110);
    findings_->setPlaceholderText(
        QStringLiteral("Test pošle řetězem posloupnost bitů a čte ji zpět z DOUT posledního modulu; nic nerozsvítí."));
    apply_found_ = named<QPushButton>(this, "applyFound", QString());
    apply_found_->hide();
    auto* testing = new QVBoxLayout;
    testing->addWidget(test_, 0, Qt::AlignLeft);
    testing->addWidget(findings_);
    testing->addWidget(apply_found_, 0, Qt::AlignLeft);

    light_ = named<QPushButton>(this, "lightAll", QStringLiteral("ROZSVÍTIT VŠECHNY LED NA 2 s (TEST DISPLEJE)"));
    question_ = new QLabel(QStringLiteral("Rozsvítily se ve všech modulech všechny LED?"), this);
    question_->setObjectName(QStringLiteral("question"));
    yes_ = named<QPushButton>(this, "yes", QStringLiteral("ANO, VŠECHNY"));
    no_ = named<QPushButton>(this, "no", QStringLiteral("NE"));
    verdict_ = new QLabel(this);
    verdict_->setObjectName(QStringLiteral("verdict"));
    verdict_->setWordWrap(true);
    other_din_ = named<QPushButton>(this, "otherDin", QStringLiteral("ZKUSIT OBRÁCENÝ DIN"));
    auto* answers = new QHBoxLayout;
    answers->addWidget(question_);
    answers->addWidget(yes_);
    answers->addWidget(no_);
    answers->addStretch(1);
    auto* display = new QVBoxLayout;
    auto* about = new QLabel(QStringLiteral("Jen zápis do registru ověří i LOAD: test displeje rozsvítí na chvíli "
                                            "všechny LED a zase je zhasne."),
                             this);
    about->setWordWrap(true);
    display->addWidget(about);
    display->addWidget(light_, 0, Qt::AlignLeft);
    display->addLayout(answers);
    display->addWidget(verdict_);
    display->addWidget(other_din_, 0, Qt::AlignLeft);
    for (QWidget* hidden : std::initializer_list<QWidget*>{question_, yes_, no_, other_din_})
        hidden->hide();

    auto* close = named<QPushButton>(this, "close", QStringLiteral("ZAVŘÍT"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(step(this, QStringLiteral("1. ZAPOJENÍ"), wiring));
    layout->addWidget(step(this, QStringLiteral("2. TEST ZAPOJENÍ"), testing), 1);
    layout->addWidget(step(this, QStringLiteral("3. TEST DISPLEJE"), display));
    layout->addWidget(close, 0, Qt::AlignRight);

    lit_timer_ = new QTimer(this);
    lit_timer_->setSingleShot(true);
    lit_timer_->setInterval(lit_ms);
    connect(lit_timer_, &QTimer::timeout, this, &ConnectionGuide::switchOff);
    connect(editor_, &HookupEditor::edited, this, &ConnectionGuide::showDrawing);
    connect(test_, &QPushButton::clicked, this, &ConnectionGuide::runTest);
    connect(apply_found_, &QPushButton::clicked, this, &ConnectionGuide::applyFound);
    connect(light_, &QPushButton::clicked, this, &ConnectionGuide::lightAll);
    connect(yes_, &QPushButton::clicked, this, [this] { answer(true); });
    connect(no_, &QPushButton::clicked, this, [this] { answer(false); });
    connect(other_din_, &QPushButton::clicked, this, &ConnectionGuide::tryOtherDin);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Closing the guide while the display test is on switches it off.
    connect(this, &QDialog::finished, this, &ConnectionGuide::switchOff);

    end_dropped_tests(*this, context_.commands, [this] { return testing_; },
                      [this](chain::Outcome outcome) { showTestResult({}, outcome); });
}

void ConnectionGuide::showEvent(QShowEvent* event)
{
    if (!testing_ && !lit_) {
        editor_->set_hookup(context_.hookup.remembered());
        showDrawing();
    }
    QDialog::showEvent(event);
}

void ConnectionGuide::showDrawing()
{
    const chip::Hookup chosen = editor_->hookup();
    drawing_->show_hookup(chip::kind_of(chosen.wiring), chosen.wiring.dout, chosen.levels.preset);
}

// What is tested is what the port is set up for from now on.
void ConnectionGuide::useChosen()
{
    const chip::Hookup chosen = editor_->hookup();
    if (chosen == context_.hookup.remembered() && context_.hookup.in_force().value_or(chosen) == chosen)
        return;
    if (const auto failed = context_.hookup.apply(chosen))
        context_.status.tell(QStringLiteral("NASTAVENÍ NEULOŽENO: %1").arg(QString::fromStdString(*failed)));
}

void ConnectionGuide::runTest()
{
    if (testing_)
        return;
    useChosen();
    chain::SelfTestSettings settings;
    settings.input = editor_->hookup().wiring.dout;
    settings.expected_modules =
        static_cast<int>(std::min<std::uint64_t>(context_.form_commands.numbers().passes, INT_MAX));
    auto report = std::make_shared<chain::SelfTestReport>();
    testing_ = true;
    test_->setEnabled(false);
    apply_found_->hide();
    findings_->setHtml(QStringLiteral("<p>Test běží…</p>"));
    context_.form_commands.forget_hand_entry();
    QPointer<ConnectionGuide> self(this);
    const bool started = context_.run(
        [settings, report](chain::Link& link) { chain::self_test(link, settings, *report); },
        [self, report](chain::Outcome outcome) {
            if (self)
                self->showTestResult(*report, outcome);
        });
    if (!started) {
        report->settings = settings;
        showTestResult(*report, chain::Outcome::done);
    }
}

void ConnectionGuide::showTestResult(const chain::SelfTestReport& report, chain::Outcome outcome)
{
    testing_ = false;
    test_->setEnabled(true);
    report_ = report;
    QString html;
    for (const auto& finding : chain::self_test_findings(report, outcome))
        html += finding_html(finding);
    findings_->setHtml(html);
    if (report.works_with) {
        apply_found_->setText(QStringLiteral("POUŽÍT NASTAVENÍ, KTERÉ FUNGUJE: %1").arg(hookup_summary(*report.works_with)));
        apply_found_->show();
    } else {
        apply_found_->hide();
    }
    emit testEnded(outcome);
}

void ConnectionGuide::applyFound()
{
    if (!report_ || !report_->works_with)
        return;
    editor_->set_hookup(*report_->works_with);
    showDrawing();
    useChosen();
    apply_found_->hide();
}

// The chain the test found, else POČET IO's; one module at least.
std::uint64_t ConnectionGuide::modules() const
{
    if (report_ && report_->echo == chain::Echo::found && report_->modules > 0)
        return static_cast<std::uint64_t>(report_->modules);
    return std::max<std::uint64_t>(context_.form_commands.numbers().passes, 1);
}

void ConnectionGuide::lightAll()
{
    if (lit_)
        return;
    useChosen();
    const std::uint64_t passes = modules();
    context_.form_commands.forget_hand_entry();
    if (!context_.run([passes](chain::Link& link) { chain::broadcast(link, chip::reg::display_test, 1, passes); }))
        return;  // no port open: the status line says so
    lit_ = true;
    verdict_->clear();
    other_din_->hide();
    for (QWidget* shown : std::initializer_list<QWidget*>{question_, yes_, no_})
        shown->show();
    lit_timer_->start();
}

void ConnectionGuide::switchOff()
{
    if (!lit_)
        return;
    lit_ = false;
    lit_timer_->stop();
    const std::uint64_t passes = modules();
    context_.run([passes](chain::Link& link) { chain::broadcast(link, chip::reg::display_test, 0, passes); });
}

void ConnectionGuide::answer(bool every_led_lit)
{
    switchOff();
    for (QWidget* hidden : std::initializer_list<QWidget*>{question_, yes_, no_})
        hidden->hide();
    if (every_led_lit) {
        verdict_->setText(QStringLiteral("CLK, DIN i LOAD fungují: zapojení a nastavení jsou v pořádku."));
        other_din_->hide();
        return;
    }
    verdict_->setText(QStringLiteral("Nerozsvítilo-li se nic, DIN mívá obrácenou polaritu (převodník úrovní): "
                                     "zkuste ji obrátit. Svítí-li jen část modulů, zkontrolujte napájení a spoje "
                                     "mezi moduly."));
    other_din_->show();
}

void ConnectionGuide::tryOtherDin()
{
    chip::Hookup hookup = editor_->hookup();
    hookup.levels.invert_din = !hookup.levels.invert_din;
    editor_->set_hookup(hookup);
    showDrawing();
    lightAll();
}

}  // namespace panel

void attach_connection_guide(Terminal& terminal)
{
    add_dialog_item<panel::ConnectionGuide>(terminal, QStringLiteral("PŘIPOJENÍ ADAPTÉRU…"),
                                            QStringLiteral("connectionGuideAction"));
}

panel::ConnectionGuide* attached_connection_guide(const Terminal& terminal)
{
    return attached_part<panel::ConnectionGuide>(terminal);
}
