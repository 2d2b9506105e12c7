#pragma once
// The choices of a port's hookup, as the adapter settings and the connection guide show
// them: ÚROVNĚ LINEK (RS-232 or TTL, DIN and the input inverted on their own), ZAPOJENÍ
// (standard or without break), the input DOUT is wired to, and ČASOVÁNÍ.
#include "chip/hookup.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace panel {

class HookupEditor : public QWidget {
    Q_OBJECT
public:
    explicit HookupEditor(QWidget* parent = nullptr);

    void set_hookup(const chip::Hookup& hookup);
    chip::Hookup hookup() const;
    // The timing's choices shown or not (the guide leaves them to the settings).
    void show_timing(bool shown);

signals:
    // The operator changed a choice.
    void edited();

private:
    void timing_choice_changed();

    QRadioButton* rs232_ = nullptr;
    QRadioButton* ttl_ = nullptr;
    QCheckBox* invert_din_ = nullptr;
    QCheckBox* invert_input_ = nullptr;
    QRadioButton* standard_ = nullptr;
    QRadioButton* no_break_ = nullptr;
    QComboBox* input_ = nullptr;
    QGroupBox* timing_box_ = nullptr;
    QRadioButton* original_ = nullptr;
    QRadioButton* fastest_ = nullptr;
    QRadioButton* custom_ = nullptr;
    QSpinBox* pulse_ = nullptr;
    QSpinBox* gap_ = nullptr;
};

}  // namespace panel
