/*
 * Builds the strip's widgets and lays them out as a bar of three flow groups above the waveform
 * and its horizontal scroll bar. It returns the widgets the window needs in a WaveformStrip. The
 * zoom buttons are held only by the layout and are wired to the view here. ask_waveform_path runs
 * a modal save dialog and returns the chosen file.
 */
#include "panel/waveform_strip.h"

#include "panel/flow_layout.h"
#include "panel/waveform_view.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace panel {

WaveformStrip make_waveform_strip(const QString& title)
{
    WaveformStrip s{};
    auto* bar = new FlowLayout(8);
    auto* zoom_out = new QPushButton(QStringLiteral("−"));
    auto* zoom_in = new QPushButton(QStringLiteral("+"));
    auto* zoom_fit = new QPushButton(QStringLiteral("CELÝ PRŮBĚH"));
    s.save = new QPushButton(QStringLiteral("&ULOŽIT PRŮBĚH…"));
    zoom_out->setObjectName(QStringLiteral("zoomOut"));
    zoom_in->setObjectName(QStringLiteral("zoomIn"));
    zoom_fit->setObjectName(QStringLiteral("zoomFit"));
    s.save->setObjectName(QStringLiteral("saveWaveform"));
    zoom_out->setToolTip(QStringLiteral("Oddálit (Ctrl + kolečko myši)"));
    zoom_in->setToolTip(QStringLiteral("Přiblížit (Ctrl + kolečko myši)"));
    s.save->setToolTip(QStringLiteral("Uloží průběh jako soubor VCD pro GTKWave, PulseView nebo sigrok-cli."));
    // Only the one-character zoom buttons get a fixed width; the captioned buttons keep their own
    // size.
    for (QPushButton* button : {zoom_out, zoom_in})
        button->setFixedWidth(32);

    s.widget = new QWidget;
    s.title = new QLabel(title);
    s.title->setObjectName(QStringLiteral("stripTitle"));
    s.progress = new QLabel;
    s.progress->setObjectName(QStringLiteral("progress"));
    s.progress->setTextFormat(Qt::PlainText);
    s.progress->hide();
    bar->addWidget(flow_group(s.widget, {s.title, s.progress}));
    bar->addWidget(flow_group(s.widget, {zoom_out, zoom_in, zoom_fit}));
    bar->addWidget(flow_group(s.widget, {s.save}));
    s.scroll_bar = new QScrollBar(Qt::Horizontal, s.widget);
    // The scroll bar is made first because the view takes it by reference, and the view's
    // constructor already connects to it and sets its range.
    s.waveform = new WaveformView(*s.scroll_bar, s.widget);
    auto* column = new QVBoxLayout(s.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bar);
    // Stretch 1 gives the waveform all spare height, while the bar and the scroll bar keep their
    // hinted heights.
    column->addWidget(s.waveform, 1);
    column->addWidget(s.scroll_bar);

    QObject::connect(zoom_in, &QPushButton::clicked, s.waveform, &WaveformView::zoomIn);
    QObject::connect(zoom_out, &QPushButton::clicked, s.waveform, &WaveformView::zoomOut);
    QObject::connect(zoom_fit, &QPushButton::clicked, s.waveform, &WaveformView::zoomToFit);
    return s;
}

QString ask_waveform_path(QWidget& parent)
{
    QFileDialog dialog(&parent, QStringLiteral("ULOŽIT PRŮBĚH"), QDir::home().filePath(QStringLiteral("prubeh.vcd")),
                       QStringLiteral("Průběh signálů VCD (*.vcd);;Všechny soubory (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vcd"));
    // Cancelling, or accepting with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace panel
