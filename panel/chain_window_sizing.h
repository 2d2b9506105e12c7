#pragma once
// How the chain window shares its room: the modules above take what the waveform strip
// below leaves them, and only a window too small for every control scrolls as a whole.
class QScrollArea;
class QSplitter;
class QWidget;

namespace panel {

class ModulesView;

// The parts of the window the sizing works with; `content` holds the others.
struct ChainWindowParts {
    QWidget& content;
    QScrollArea& scroll_area;  // shows `content`
    QSplitter& splitter;       // modules above, strip below
    const ModulesView& modules;
    QWidget& strip;
    const QWidget& waveform;  // in the strip
};

// The content's height at that width, rows of controls wrapped, with the modules in as
// many rows as they then take.
int wanted_height(const ChainWindowParts& parts, int width);

// The content fills the window, and is never smaller than the least it needs at the
// window's width: a scroll area that sized it by itself would ask for the comfortable
// height instead, and scroll the whole window where only the modules need to.
void fit_content(const ChainWindowParts& parts);

// The strip keeps the height it asks for, as long as the modules keep theirs at the
// least; what is left goes to the modules.
void share_height(const ChainWindowParts& parts);

}  // namespace panel
