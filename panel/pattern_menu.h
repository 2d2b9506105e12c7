#pragma once
// The menu OBRAZEC: the grid's pattern sent to the module named in ZÁPIS DO IO Č. or to
// every module, turned the way the chain's modules are mounted; patterns kept in files,
// the last few offered again.
#include "chain/pattern.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class Terminal;

namespace settings {
struct Settings;
}

namespace panel {

struct PanelContext;

class PatternMenu : public QObject {
    Q_OBJECT
public:
    explicit PatternMenu(const PanelContext& context);

    // The grid, turned as chosen, to the module of ZÁPIS DO IO Č. in a chain of
    // POČET IO; or to every module. A box that names no module is named on the status
    // line instead, and nothing is sent.
    void sendToTarget();
    void sendToAll();

    // How the chain's modules are mounted; kept for the session.
    chain::Orientation orientation() const { return orientation_; }
    void setOrientation(chain::Orientation orientation);

    // A pattern file into the grid, or the grid into a file, written whole or not at
    // all. A failure is told in a message (with the line and column of a bad file) and
    // leaves the grid, or the old file, as it was.
    bool openFile(const QString& path);
    bool saveFile(const QString& path);
    // Most recent first, kept between runs.
    QStringList recentFiles() const;
    // The message shown for the last failure, if it is still open.
    QMessageBox* message() const { return message_.data(); }

    static constexpr int recent_limit = 6;

signals:
    // NATOČENÍ MODULŮ changed, by the menu or by setOrientation.
    void orientationChanged();

public slots:
    void askAndOpen();
    void askAndSave();

private:
    void build(QMenu& menu);
    void updateTargetCaption();
    void fillRecent();
    void remember(const QString& path);
    void forget(const QString& path);
    void keep_recent(const std::function<void(settings::Settings&)>& change);
    void tell(const QString& title, const QString& text);

    const PanelContext& context_;
    chain::Orientation orientation_;
    QAction* to_target_ = nullptr;
    QActionGroup* turns_ = nullptr;
    QAction* mirror_ = nullptr;
    QMenu* recent_ = nullptr;
    QPointer<QMessageBox> message_;
    QString folder_;  // where the last file was, for the next dialog
};

}  // namespace panel

// Fills the menu OBRAZEC of `terminal`; the menu lives as long as the window.
void attach_pattern_menu(Terminal& terminal);
// The pattern menu attached to `terminal`, if any.
panel::PatternMenu* attached_pattern_menu(const Terminal& terminal);
