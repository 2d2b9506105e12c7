#include "panel/chain_window_host.h"

#include "panel/chain_window.h"
#include "panel/modules_view.h"
#include "panel/terminal.h"
#include "port/port.h"
#include "sim/virtual_chain.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <array>

using panel::Face;

namespace {

class ChainWindowHost : public QObject {
    Q_OBJECT
public:
    explicit ChainWindowHost(Terminal& terminal) : QObject(&terminal), terminal_(terminal)
    {
        faces_.fill(Face::matrix);
        connect(&terminal, &Terminal::portOpened, this, &ChainWindowHost::portOpened);
        connect(&terminal, &Terminal::portClosed, this, &ChainWindowHost::closeWindow);
        connect(&terminal, &Terminal::unloaded, this, &ChainWindowHost::closeWindow);
        connect(&terminal, &Terminal::linesDriven, this, [this] {
            if (window_)
                window_->endOfCommand();
        });
        connect(&terminal, &Terminal::ticked, this, [this] {
            if (window_)
                window_->refresh();
        });
    }
    ~ChainWindowHost() override { delete window_.data(); }
    ChainWindowHost(const ChainWindowHost&) = delete;
    ChainWindowHost& operator=(const ChainWindowHost&) = delete;

    ChainWindow* window() const { return window_.data(); }

private:
    void portOpened()
    {
        sim::VirtualChain* chain = terminal_.port().virtual_chain();
        if (window_ && (!chain || &window_->chain() != chain))
            closeWindow();
        if (!chain)
            return;
        if (!window_) {
            window_ = new ChainWindow(*chain);
            window_->setAttribute(Qt::WA_ShowWithoutActivating);  // typing stays in the panel
            window_->setFace(faces_[static_cast<std::size_t>(chain->modules())]);
            connect(window_.data(), &ChainWindow::faceChanged, this,
                    [this, modules = chain->modules()](Face face) { faces_[static_cast<std::size_t>(modules)] = face; });
            placeBesideTerminal();
        }
        window_->show();
    }

    void closeWindow() { delete window_.data(); }

    // Beside the panel where the screen has room, else below it, else in the larger of
    // the two spaces at the size that fits there: covering the panel's buttons would
    // leave the operator without them on a screen with no window manager to move it.
    void placeBesideTerminal()
    {
        const QSize wanted = window_->sizeHint();
        const QRect panel = terminal_.frameGeometry();
        constexpr int gap = 12;
        const QScreen* screen = terminal_.screen();
        if (!screen) {
            window_->resize(wanted);
            window_->move(panel.right() + gap, panel.top());
            return;
        }
        const QRect free = screen->availableGeometry();
        const QRect right(QPoint(panel.right() + gap, free.top()), free.bottomRight());
        const QRect below(QPoint(free.left(), panel.bottom() + gap), free.bottomRight());
        auto fits = [&](const QRect& space) {
            return space.width() >= wanted.width() && space.height() >= wanted.height();
        };
        QRect space = right;
        QPoint where(right.left(), std::clamp(panel.top(), right.top(), std::max(right.top(), right.bottom() - wanted.height())));
        if (!fits(right)) {
            const bool use_below = fits(below) || below.width() * below.height() > right.width() * right.height();
            if (use_below) {
                space = below;
                where = QPoint(std::clamp(panel.left(), below.left(), std::max(below.left(), below.right() - wanted.width())),
                               below.top());
            }
        }
        const QSize size = wanted.boundedTo(space.size()).expandedTo(window_->minimumSizeHint());
        window_->resize(size);
        window_->move(where);
    }

    Terminal& terminal_;
    QPointer<ChainWindow> window_;
    std::array<Face, sim::VirtualChains::ports + 1> faces_{};
};

ChainWindowHost* host_of(const Terminal& terminal)
{
    return terminal.findChild<ChainWindowHost*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void attach_chain_window(Terminal& terminal)
{
    if (!host_of(terminal))
        new ChainWindowHost(terminal);
}

ChainWindow* attached_chain_window(const Terminal& terminal)
{
    const ChainWindowHost* host = host_of(terminal);
    return host ? host->window() : nullptr;
}

#include "chain_window_host.moc"
