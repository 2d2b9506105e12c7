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
#include <QTest>

#include <gtest/gtest.h>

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

    struct Shown {
        const char* widget;
        const char* property;
        QString text;
    };
    const Shown shown_texts[] = {
        {"lookInLabel", "text", QStringLiteral("Hledat v:")},
        {"fileNameLabel", "text", QStringLiteral("Název &souboru:")},
        {"fileTypeLabel", "text", QStringLiteral("Soubory typu:")},
        {"backButton", "toolTip", QStringLiteral("Zpět")},
        {"toParentButton", "toolTip", QStringLiteral("Nadřazený adresář")},
        {"newFolderButton", "toolTip", QStringLiteral("Vytvořit novou složku")},
        {"detailModeButton", "toolTip", QStringLiteral("Podrobný pohled")},
    };
    for (const auto& c : shown_texts) {
        SCOPED_TRACE(c.widget);
        const auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(c.widget));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->property(c.property).toString(), c.text);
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
