#pragma once
// A non-fiscal slip: HTML laid out on 77 mm roll paper just long enough for
// it, printed on a system printer or into a PDF file. Needs a GUI
// application for its fonts.

#include <QString>

class XSlipPrinter
{
public:
    // Roll paper is never printed longer than this.
    static constexpr int maxSlipHeightMm = 2000;

    // outFormat 0: the system printer named `target`; otherwise a PDF file
    // at `target`. Empty when printed, else why the slip was refused.
    static QString print(const QString &html, const QString &target, int outFormat);
};
