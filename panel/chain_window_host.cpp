#include "panel/chain_window_host.h"

#include "panel/chain_window.h"
#include "panel/display_arrangement.h"
#include "panel/hookup_in_force.h"
#include "panel/hookup_text.h"
#include "panel/menu_parts.h"
#include "panel/modules_view.h"
#include "panel/panel_context.h"
#include "panel/pattern_grid.h"
#include "panel/port_controls.h"
#include "panel/terminal.h"
#include "port/device_names.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <array>
#include <optional>

using panel::Face;

namespace {

class ChainWindowHost : public QObject {
    Q_OBJECT
public:
    explicit ChainWindowHost(const panel::PanelContext& context) : QObject(&context.window), context_(context)
    {
        faces_.fill(Face::matrix);
        QMenu* tools = &context.tools_menu;
        tools->addSeparator();
        reopen_ = tools->addAction(QStringLiteral("OKNO VIRTUÁLNÍHO ŘETĚZCE"));
        reopen_->setObjectName(QStringLiteral("chainWindow"));
        reopen_->setToolTip(QStringLiteral("Znovu ukáže okno virtuálního řetězce otevřeného portu SIMn."));
        reopen_->setEnabled(context.port.virtual_chain() != nullptr);
        connect(reopen_, &QAction::triggered, this, &ChainWindowHost::showWindow);
        const panel::PortControls* port_controls = &context.port_controls;
        connect(port_controls, &panel::PortControls::portOpened, this, &ChainWindowHost::portOpened);
        // Also just before an open that may fail: enabled again only by an open that worked.
        connect(port_controls, &panel::PortControls::portClosed, this, [this] {
            reopen_->setEnabled(false);
            closeWindow();
        });
        connect(port_controls, &panel::PortControls::unloaded, this, &ChainWindowHost::closeWindow);
        connect(port_controls, &panel::PortControls::linesDriven, this, [this] {
            if (window_)
                window_->endOfCommand();
        });
        connect(&context.hookup, &panel::HookupInForce::changed, this, &ChainWindowHost::showHookup);
        connect(&context.grid, &panel::PatternGrid::ticked, this, [this] {
            if (window_)
                window_->refresh();
        });
    }
    ~ChainWindowHost() override { delete window_.data(); }
    ChainWindowHost(const ChainWindowHost&) = delete;
    ChainWindowHost& operator=(const ChainWindowHost&) = delete;

    ChainWindow* window() const { return window_.data(); }

    // The open virtual port's window, made when there is none, shown; null without one.
    ChainWindow* showWindow()
    {
        sim::VirtualChain* chain = context_.port.virtual_chain();
        if (window_ && (!chain || &window_->chain() != chain))
            closeWindow();
        if (!chain)
            return nullptr;
        const bool made = !window_;
        if (made) {
            port_ = open_port_number();
            window_ = new ChainWindow(*chain);
            window_->setAttribute(Qt::WA_ShowWithoutActivating);  // typing stays in the panel
            window_->setPortName(QStringLiteral("SIM%1").arg(port_));
            showHookup();
            window_->setCommandRunner(&context_.commands);
            window_->setCounter(&context_.clock.counter());
            window_->setFace(faces_[port_]);
            panel::DisplayArrangement& display = panel::DisplayArrangement::of(context_);
            panel::draw_mounted(window_->modulesView(), display);
            connect(window_.data(), &ChainWindow::powerCycleAsked, &display, &panel::DisplayArrangement::forgetSent);
            connect(window_.data(), &ChainWindow::faceChanged, this, [this](Face face) {
                faces_[port_] = face;
                placeBesideTerminal();
            });
            connect(window_.data(), &ChainWindow::lengthChanged, this, &ChainWindowHost::placeBesideTerminal);
            placeBesideTerminal();
        }
        window_->show();
        if (!made)
            window_->raise();
        return window_.data();
    }

private:
    void portOpened()
    {
        reopen_->setEnabled(context_.port.virtual_chain() != nullptr);
        showWindow();
    }

    void closeWindow() { delete window_.data(); }

    void showHookup()
    {
        const auto& in_force = context_.hookup.in_force();
        if (window_)
            window_->setHookupText(in_force ? panel::hookup_summary(*in_force) : QString());
    }

    // n of the "SIMn" the port was opened with: the chain's place on the bench, whatever
    // its length.
    std::size_t open_port_number() const
    {
        const std::optional<int> n =
            port::virtual_modules(port::first_characters(context_.port_controls.opened_setting(), 4));
        return n && *n <= sim::VirtualChains::ports ? static_cast<std::size_t>(*n) : 0;
    }

    void placeBesideTerminal()
    {
        const QWidget& terminal = context_.window;
        const QRect panel = terminal.frameGeometry();
        const QScreen* screen = terminal.screen();
        if (!screen) {
            window_->resize(window_->sizeHint());
            window_->move(panel.right() + panel_gap, panel.top());
            return;
        }
        // One window manager frames both windows alike.
        const QRect client = terminal.geometry();
        const QMargins frame(client.left() - panel.left(), client.top() - panel.top(), panel.right() - client.right(),
                             panel.bottom() - client.bottom());
        const QSize framing(frame.left() + frame.right(), frame.top() + frame.bottom());
        const QRect place = place_beside_panel(
            screen->availableGeometry(), panel, window_->sizeHint() + framing, window_->minimumSizeHint() + framing,
            [&](int width) { return window_->wantedHeight(width - framing.width()) + framing.height(); });
        window_->setGeometry(place.marginsRemoved(frame));
        window_->shareHeight();
    }

    const panel::PanelContext& context_;
    QAction* reopen_ = nullptr;
    QPointer<ChainWindow> window_;
    std::size_t port_ = 0;  // "SIMn" of the window shown
    // Per port, 0 for none: a chain keeps its face through changes of length.
    std::array<Face, sim::VirtualChains::ports + 1> faces_{};
};

ChainWindowHost* host_of(const Terminal& terminal)
{
    return attached_part<ChainWindowHost>(terminal);
}

}  // namespace

void attach_chain_window(Terminal& terminal)
{
    if (!host_of(terminal))
        new ChainWindowHost(terminal.context());
}

QRect place_beside_panel(const QRect& available, const QRect& panel, QSize wanted, QSize least,
                         const std::function<int(int)>& height_for)
{
    constexpr int gap = panel_gap;
    enum class Side { right, below, left, above };
    struct Space {
        Side side;
        QRect area;
    };
    const QRect& all = available;
    const Space spaces[] = {
        {Side::right, QRect(QPoint(panel.right() + 1 + gap, all.top()), all.bottomRight()).intersected(all)},
        {Side::below, QRect(QPoint(all.left(), panel.bottom() + 1 + gap), all.bottomRight()).intersected(all)},
        {Side::left, QRect(all.topLeft(), QPoint(panel.left() - 1 - gap, all.bottom())).intersected(all)},
        {Side::above, QRect(all.topLeft(), QPoint(all.right(), panel.top() - 1 - gap)).intersected(all)},
    };
    wanted = wanted.expandedTo(least);
    const auto holds = [](const QRect& area, QSize size) {
        return area.width() >= size.width() && area.height() >= size.height();
    };
    const auto share = [&](const QRect& area) {
        const QSize size = wanted.boundedTo(area.size());
        return static_cast<long long>(size.width()) * size.height();
    };
    const auto most = [&](bool at_least_least) {
        const Space* best = nullptr;
        for (const Space& space : spaces)
            if (!space.area.isEmpty() && (!at_least_least || holds(space.area, least)) &&
                (!best || share(space.area) > share(best->area)))
                best = &space;
        return best;
    };
    const Space* chosen = nullptr;
    for (const Space& space : spaces)
        if (holds(space.area, wanted)) {
            chosen = &space;
            break;
        }
    if (!chosen)
        chosen = most(true);
    if (!chosen)
        chosen = most(false);
    if (!chosen)
        return QRect(all.topLeft(), wanted.boundedTo(all.size()));

    const QRect& area = chosen->area;
    QSize size = wanted.boundedTo(area.size());
    if (height_for)
        size.setHeight(std::clamp(height_for(size.width()), std::min(least.height(), area.height()), area.height()));
    const int top = std::clamp(panel.top(), area.top(), area.bottom() + 1 - size.height());
    const int left = std::clamp(panel.left(), area.left(), area.right() + 1 - size.width());
    switch (chosen->side) {
    case Side::right: return QRect(QPoint(area.left(), top), size);
    case Side::left: return QRect(QPoint(area.right() + 1 - size.width(), top), size);
    case Side::below: return QRect(QPoint(left, area.top()), size);
    case Side::above: return QRect(QPoint(left, area.bottom() + 1 - size.height()), size);
    }
    return QRect(area.topLeft(), size);
}

ChainWindow* attached_chain_window(const Terminal& terminal)
{
    const ChainWindowHost* host = host_of(terminal);
    return host ? host->window() : nullptr;
}

ChainWindow* show_chain_window(Terminal& terminal)
{
    ChainWindowHost* host = host_of(terminal);
    return host ? host->showWindow() : nullptr;
}

#include "chain_window_host.moc"
