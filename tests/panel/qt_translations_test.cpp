// Qt's own dialogs speak Czech like the rest of the window: the file dialog as the
// pattern menu opens it (Qt's own, not the desktop's), with its buttons, labels and tool
// tips. Sizes and dates in it follow the system's locale, as on any other program.
// With BODOSVIT_SHOT_FOLDER set, the dialog's picture is saved there as file-dialog.png,
// showing the folder BODOSVIT_SHOT_EXAMPLES names if set (docs/file-dialog.png is one,
// taken with LANG=cs_CZ.UTF-8 on the installed examples).
#include "app/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(QtInCzech, TheFileDialogSpeaksCzech)
{
    QTranslator* czech = install_qt_czech(*QCoreApplication::instance());
#ifdef _WIN32
    if (!czech)
        GTEST_SKIP() << "Qt's Czech translation is not bundled with this build";
#endif
    ASSERT_NE(czech, nullptr) << "qtbase_cs.qm not found (Debian: qt6-translations-l10n)";

    const QString shown = qEnvironmentVariable("BODOSVIT_SHOT_EXAMPLES", QStringLiteral(BODOSVIT_EXAMPLES));
    QFileDialog dialog(nullptr, QStringLiteral("OTEVŘÍT OBRAZEC"), shown,
                       QStringLiteral("Obrazce 8 × 8 (*.txt);;Všechny soubory (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(640, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QStringList button_texts;
    for (const auto* button : buttons->buttons())
        button_texts << button->text();
    button_texts.sort();
    EXPECT_EQ(button_texts, QStringList({QStringLiteral("&Otevřít"), QStringLiteral("Zrušit")}));

    const std::map<QString, QString> labels = {
        {QStringLiteral("lookInLabel"), QStringLiteral("Hledat v:")},
        {QStringLiteral("fileNameLabel"), QStringLiteral("Název &souboru:")},
        {QStringLiteral("fileTypeLabel"), QStringLiteral("Soubory typu:")},
    };
    for (const auto& [name, text] : labels) {
        const auto* label = dialog.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name.toStdString();
        EXPECT_EQ(label->text(), text) << name.toStdString();
    }
    const std::map<QString, QString> tool_tips = {
        {QStringLiteral("backButton"), QStringLiteral("Zpět")},
        {QStringLiteral("toParentButton"), QStringLiteral("Nadřazený adresář")},
        {QStringLiteral("newFolderButton"), QStringLiteral("Vytvořit novou složku")},
        {QStringLiteral("detailModeButton"), QStringLiteral("Podrobný pohled")},
    };
    for (const auto& [name, text] : tool_tips) {
        const auto* button = dialog.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_EQ(button->toolTip(), text) << name.toStdString();
    }
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), QStringLiteral("Obrazce 8 × 8 (*.txt)"));

    if (const QByteArray folder = qgetenv("BODOSVIT_SHOT_FOLDER"); !folder.isEmpty()) {
        QTest::qWait(300);  // the folder's listing arrives from a thread of its own
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/file-dialog.png"));
    }
    QCoreApplication::removeTranslator(czech);
    delete czech;
}

}  // namespace
