// The payment-card bench: one window over the payment-card library and the
// driver library, both loaded from the program's folder.
#include "paycardbenchresources.h"
#include "paycardmainwindow.h"
#include "qt_utils.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Qt 5 reads literals and translated texts as UTF-8 already.
    QApplication application(argc, argv);
    installTranslator(application);
    initPaycardBenchResources();
    {
        PayCardMainWindow window;
        window.show();
        application.exec();
    }  // destroying the window writes its device files
    return 0;
}
