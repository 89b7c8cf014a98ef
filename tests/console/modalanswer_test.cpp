/*
 * Real modal windows, a message box and a small form with one line edit, are run against
 * ModalAnswer. Each test arms the answer first and opens the window second, because the opening
 * call blocks until the window is closed. The value that call returns shows which way the window
 * closed, and the answer object then tells whether it succeeded, what it read or why it gave up.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "modalanswer.h"

namespace {

// A dialog with one named field, as the console's own forms have.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        setWindowTitle(QStringLiteral("Имя"));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("leName"));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // These two connections let a pressed button end exec(): without them the button box would
        // emit its signals and the dialog would stay open.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(buttons);
    }
    QLineEdit *edit;
};

TEST(ModalAnswer, PressesTheNamedButtonOfAMessageBox)
{
    ModalAnswer answer(QStringLiteral("Cancel"));
    const auto pressed = QMessageBox::warning(nullptr, QStringLiteral("Внимание"), QStringLiteral("Текст"),
                                              QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(pressed, QMessageBox::Cancel);
    EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
    EXPECT_EQ(answer.title(), "Внимание");
    EXPECT_EQ(answer.text(), "Текст");
}

TEST(ModalAnswer, FillsANamedFieldBeforePressing)
{
    NameDialog dialog;
    ModalAnswer answer(QStringLiteral("OK"));
    answer.fill(QStringLiteral("leName"), QStringLiteral("Иванов"));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(dialog.edit->text(), "Иванов");
}

TEST(ModalAnswer, UnknownButtonOrFieldRejectsTheDialogAndSaysWhy)
{
    const struct {
        const char *button;
        const char *field;
        const char *error;
    } cases[] = {
        {"Применить", nullptr, "no button Применить"},
        {"OK", "leMissing", "no field leMissing"},
    };
    for (const auto &c : cases) {
        NameDialog dialog;
        ModalAnswer answer(QString::fromUtf8(c.button));
        // The first case leaves field null, so it fails on the button alone. The second names a
        // button that exists, so only the missing field can make the result Rejected.
        if (c.field)
            answer.fill(QLatin1String(c.field), QStringLiteral("x"));
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << c.button;
        EXPECT_FALSE(answer.answered());
        EXPECT_TRUE(answer.error().startsWith(QString::fromUtf8(c.error))) << answer.error().toStdString();
    }
}

} // namespace
