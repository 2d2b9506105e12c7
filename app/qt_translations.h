#pragma once
// Qt's own dialogs (the file dialog, the buttons of message boxes) in Czech, like the rest
// of the window.
#include <QCoreApplication>
#include <QTranslator>

// Installs Qt's Czech translation, from Qt's translations folder or, failing that, from
// "translations" beside the program (where a bundled build keeps it). The translator
// belongs to `app`; null when no Czech translation was found and Qt's dialogs stay in
// English.
QTranslator* install_qt_czech(QCoreApplication& app);
