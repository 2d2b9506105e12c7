#pragma once
// How the chain's modules are mounted as one display, for the window's session: the
// rows, their run and module 1's corner chosen in USPOŘÁDÁNÍ MODULŮ, the turn and mirror
// of NATOČENÍ MODULŮ (one setting, kept by the pattern menu). Also what frames this
// program last sent on the open port, forgotten when the port closes or the chain is
// power-cycled.
#include "chain/arrangement.h"
#include "chain/write_frame.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <variant>

class Terminal;

namespace panel {

struct PanelContext;

class DisplayArrangement : public QObject {
    Q_OBJECT
public:
    // The window's one, made the first time it is asked for.
    static DisplayArrangement& of(const PanelContext& context);

    // The arrangement chosen, turned as NATOČENÍ MODULŮ says; none until one is chosen.
    std::optional<chain::Arrangement> chosen() const;
    // Takes the rows, corner, run and turn of `arrangement`; the turn goes to NATOČENÍ MODULŮ.
    // A choice made with a port open is remembered for that port and taken again when
    // it is next opened, by the panel or the command line.
    void choose(const chain::Arrangement& arrangement);
    void forgetChoice();

    // The display a frame is drawn for: the arrangement chosen, or without one a row of
    // POČET IO modules from the left. The reason instead when POČET IO names no count,
    // or the count differs from the arrangement's.
    std::variant<chain::Arrangement, QString> display() const;

    // What the chain was last sent on the open port; a new one after every close and
    // power cycle. Shared with the command that sends, which alone touches it.
    std::shared_ptr<chain::SentFrame> sent() const { return sent_; }
    void forgetSent() { sent_ = std::make_shared<chain::SentFrame>(); }

signals:
    void changed();

private:
    explicit DisplayArrangement(const PanelContext& context);
    chain::Orientation orientation() const;
    void take(const chain::Arrangement& arrangement);
    void rememberForPort(const std::string& text);
    void restoreForPort();

    const PanelContext& context_;
    // The one place the arrangement is kept: a settings store reads it into here and
    // writes it from here.
    std::optional<chain::Arrangement> chosen_;
    std::shared_ptr<chain::SentFrame> sent_ = std::make_shared<chain::SentFrame>();
};

class ModulesView;

// Has `view` draw the modules as the arrangement chosen mounts them, now and whenever
// it or NATOČENÍ MODULŮ changes.
void draw_mounted(ModulesView& view, DisplayArrangement& display);

// "4 × 2, hadovitě, IO 1 vlevo nahoře": for messages and captions.
QString describe(const chain::Arrangement& arrangement);

}  // namespace panel

panel::DisplayArrangement* attached_display_arrangement(const Terminal& terminal);
