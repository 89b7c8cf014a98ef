// Qt's own texts under a Russian system locale: the standard buttons of a
// window speak Russian once the operator program or a bench has installed the
// translation at start.
#include "qt_utils.h"
#include "qttranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include <string>

namespace {

void expectRussianButtons()
{
    const struct {
        QDialogButtonBox::StandardButton button;
        const char *text;
    } buttons[] = {
        {QDialogButtonBox::Save, "Сохранить"},
        {QDialogButtonBox::Cancel, "Отмена"},
        {QDialogButtonBox::Ok, "OK"},
        {QDialogButtonBox::Yes, "Да"},
        {QDialogButtonBox::No, "Нет"},
        {QDialogButtonBox::Retry, "Повторить"},
        {QDialogButtonBox::RestoreDefaults, "По умолчанию"},
    };
    QDialogButtonBox box;
    for (const auto &b : buttons) {
        box.addButton(b.button);
        EXPECT_EQ(box.button(b.button)->text().remove('&').toStdString(), std::string(b.text));
    }
}

// As the operator program installs it: Qt's folder first, its own second.
TEST(QtTranslation, TheOperatorProgramsStandardButtonsSpeakTheSystemLanguage)
{
    ASSERT_EQ(QLocale::system().name(), "ru_RU");
    QTranslator *translator =
        QtTranslation::installForSystemLocale(QCoreApplication::applicationDirPath() + "/translations/");
    ASSERT_NE(translator, nullptr) << "no qt_ru translation in Qt's translations folder";
    expectRussianButtons();
    QCoreApplication::removeTranslator(translator);
}

TEST(QtTranslation, TheBenchesStandardButtonsSpeakTheSystemLanguage)
{
    installTranslator(*qApp);
    expectRussianButtons();
    // The one translator of the process, taken out again for the next test.
    QCoreApplication::removeTranslator(QtTranslation::installForSystemLocale(QString()));
}

} // namespace
