#pragma once
// The chain window's strip below its modules: a title saying whose lines it shows, the
// running command's progress, zoom and save buttons, the waveform and its scroll bar.
// Made here; the window fills it and connects the save button.
#include <QString>

class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

namespace panel {

class WaveformView;

struct WaveformStrip {
    QWidget* widget;
    QLabel* title;
    QLabel* progress;  // hidden until there is progress to show
    QPushButton* save;
    QScrollBar* scroll_bar;
    WaveformView* waveform;  // zoomed by the strip's own buttons
};

WaveformStrip make_waveform_strip(const QString& title);

// The file to save the waveform in, through the platform's own dialog; empty when the
// operator cancels. The dialog adds the suffix itself, so it asks before replacing the
// file really written.
QString ask_waveform_path(QWidget& parent);

}  // namespace panel
