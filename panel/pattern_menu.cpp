#include "panel/pattern_menu.h"

#include "chain/module_commands.h"
#include "chain/pattern_file.h"
#include "panel/form_commands.h"
#include "panel/menu_parts.h"
#include "panel/module_sends.h"
#include "panel/panel_context.h"
#include "panel/pattern_grid.h"
#include "panel/remembered_settings.h"
#include "panel/status_line.h"
#include "panel/terminal.h"
#include "panel/whole_file.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>
#include <filesystem>

namespace panel {
namespace {

std::filesystem::path path_of(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

struct Turn {
    const char* caption;
    const char* name;
    unsigned quarter_turns;
};
const Turn turns[] = {
    {"BEZ OTOČENÍ", "turn0", 0},
    {"OTOČIT O 90° DOPRAVA", "turn90", 1},
    {"OTOČIT O 180°", "turn180", 2},
    {"OTOČIT O 270° DOPRAVA (90° DOLEVA)", "turn270", 3},
};

}  // namespace

PatternMenu::PatternMenu(const PanelContext& context) : QObject(&context.window), context_(context)
{
    setObjectName(QStringLiteral("patternMenu"));
    build(context.pattern_menu);
}

void PatternMenu::build(QMenu& menu)
{
    to_target_ = menu.addAction(QString(), this, &PatternMenu::sendToTarget);
    to_target_->setObjectName(QStringLiteral("sendPatternToTarget"));
    updateTargetCaption();
    QAction* to_all = menu.addAction(QStringLiteral("ODESLAT OBRAZEC DO VŠECH IO"), this, &PatternMenu::sendToAll);
    to_all->setObjectName(QStringLiteral("sendPatternToAll"));

    menu.addSeparator();
    QMenu* mounting = menu.addMenu(QStringLiteral("NATOČENÍ MODULŮ"));
    mounting->setObjectName(QStringLiteral("orientationMenu"));
    turns_ = new QActionGroup(this);
    turns_->setExclusive(true);
    for (const Turn& turn : turns) {
        QAction* action = mounting->addAction(QString::fromUtf8(turn.caption));
        action->setObjectName(QString::fromLatin1(turn.name));
        action->setCheckable(true);
        action->setChecked(turn.quarter_turns == 0);
        action->setData(turn.quarter_turns);
        turns_->addAction(action);
        connect(action, &QAction::triggered, this, [this, quarter_turns = turn.quarter_turns] {
            orientation_.quarter_turns = quarter_turns;
            emit orientationChanged();
        });
    }
    mounting->addSeparator();
    mirror_ = mounting->addAction(QStringLiteral("ZRCADLIT (VLEVO ↔ VPRAVO)"));
    mirror_->setObjectName(QStringLiteral("mirror"));
    mirror_->setCheckable(true);
    connect(mirror_, &QAction::toggled, this, [this](bool on) {
        orientation_.mirrored = on;
        emit orientationChanged();
    });

    menu.addSeparator();
    QAction* open = menu.addAction(QStringLiteral("OTEVŘÍT OBRAZEC…"), this, &PatternMenu::askAndOpen);
    open->setObjectName(QStringLiteral("openPattern"));
    open->setShortcut(QKeySequence::Open);
    QAction* save = menu.addAction(QStringLiteral("ULOŽIT OBRAZEC…"), this, &PatternMenu::askAndSave);
    save->setObjectName(QStringLiteral("savePattern"));
    save->setShortcut(QKeySequence::Save);
    recent_ = menu.addMenu(QStringLiteral("NEDÁVNÉ OBRAZCE"));
    recent_->setObjectName(QStringLiteral("recentPatterns"));
    fillRecent();

    connect(&menu, &QMenu::aboutToShow, this, [this] {
        updateTargetCaption();
        fillRecent();
    });
}

// The module the pattern goes to, as ZÁPIS DO IO Č. stands when the menu opens.
void PatternMenu::updateTargetCaption()
{
    to_target_->setText(QStringLiteral("ODESLAT OBRAZEC DO IO Č. ") + context_.form_commands.shown_target());
}

void PatternMenu::setOrientation(chain::Orientation orientation)
{
    orientation_ = {orientation.quarter_turns % 4, orientation.mirrored};
    for (QAction* action : turns_->actions())
        action->setChecked(action->data().toUInt() == orientation_.quarter_turns);
    mirror_->setChecked(orientation_.mirrored);
    emit orientationChanged();
}

void PatternMenu::sendToTarget()
{
    send_to_target(context_, chain::pattern_words(chain::oriented(context_.grid.pattern(), orientation_)),
                   QStringLiteral("OBRAZEC"));
}

void PatternMenu::sendToAll()
{
    send_to_every_module(context_, chain::pattern_words(chain::oriented(context_.grid.pattern(), orientation_)),
                         QStringLiteral("OBRAZEC"));
}

bool PatternMenu::openFile(const QString& path)
{
    const chain::PatternRead read = chain::load_pattern_file(path_of(path));
    if (!read.pattern) {
        if (!QFileInfo::exists(path))
            forget(path);
        tell(QStringLiteral("OTEVŘÍT OBRAZEC"), QStringLiteral("%1\n%2\n\nMřížka zůstala, jak byla.")
                                                      .arg(QDir::toNativeSeparators(path),
                                                           QString::fromStdString(chain::describe(read.error))));
        return false;
    }
    context_.grid.draw(*read.pattern);
    remember(path);
    return true;
}

bool PatternMenu::saveFile(const QString& path)
{
    if (const auto failed = write_whole_file(path, chain::pattern_text(context_.grid.pattern()))) {
        tell(QStringLiteral("ULOŽIT OBRAZEC"), QStringLiteral("%1\nnelze uložit: %2\n\nPůvodní soubor zůstal, jak byl.")
                                                   .arg(QDir::toNativeSeparators(path), *failed));
        return false;
    }
    remember(path);
    context_.status.tell(QStringLiteral("OBRAZEC uložen: %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return true;
}

void PatternMenu::askAndOpen()
{
    const QString path = QFileDialog::getOpenFileName(&context_.window, QStringLiteral("OTEVŘÍT OBRAZEC"), folder_,
                                                      QStringLiteral("Obrazce 8 × 8 (*.txt);;Všechny soubory (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void PatternMenu::askAndSave()
{
    QFileDialog dialog(&context_.window, QStringLiteral("ULOŽIT OBRAZEC"), folder_, QStringLiteral("Obrazce 8 × 8 (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveFile(dialog.selectedFiles().constFirst());
}

QStringList PatternMenu::recentFiles() const
{
    QStringList files;
    for (const std::string& file : context_.remembered.current().recent_patterns)
        files << QString::fromStdString(file);
    return files;
}

void PatternMenu::remember(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    folder_ = QFileInfo(absolute).absolutePath();
    keep_recent([file = absolute.toStdString()](settings::Settings& kept) { kept.remember_pattern(file); });
}

void PatternMenu::forget(const QString& path)
{
    const std::string file = QFileInfo(path).absoluteFilePath().toStdString();
    if (std::find(context_.remembered.current().recent_patterns.begin(), context_.remembered.current().recent_patterns.end(),
                  file) != context_.remembered.current().recent_patterns.end())
        keep_recent([&file](settings::Settings& kept) { std::erase(kept.recent_patterns, file); });
}

void PatternMenu::keep_recent(const std::function<void(settings::Settings&)>& change)
{
    if (const auto failed = context_.remembered.change(change))
        context_.status.tell(QStringLiteral("NEDÁVNÉ OBRAZCE NEULOŽENY: %1").arg(QString::fromStdString(*failed)));
}

void PatternMenu::fillRecent()
{
    recent_->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo file(files[i]);
        QAction* action = recent_->addAction(QStringLiteral("&%1 %2  (%3)").arg(i + 1).arg(file.fileName(),
                                                                                   QDir::toNativeSeparators(file.absolutePath())));
        connect(action, &QAction::triggered, this, [this, path = files[i]] { openFile(path); });
    }
    recent_->setEnabled(!files.isEmpty());
}

void PatternMenu::tell(const QString& title, const QString& text)
{
    delete message_.data();
    message_ = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, &context_.window);
    message_->setObjectName(QStringLiteral("patternFileMessage"));
    message_->setAttribute(Qt::WA_DeleteOnClose);
    message_->open();
}

}  // namespace panel

void attach_pattern_menu(Terminal& terminal)
{
    if (!attached_pattern_menu(terminal))
        new panel::PatternMenu(terminal.context());
}

panel::PatternMenu* attached_pattern_menu(const Terminal& terminal)
{
    return attached_part<panel::PatternMenu>(terminal);
}
